#include "db/store.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "db/config_db.h"
#include "db/dao.h"
#include "db/minute_history.h"
#include "db/record_fields.h"
#include "db/table_check.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

// The record of sensor n in shift s's occurrence.
struct StoreAt {
    int16_t s;
    int16_t n;
};
using StoreField = RecordField<StoreAt>;

constexpr const char* kSensorNoColumn = "Sensor_No";
// "Cannot find the input table or query".
constexpr int32_t kErrNoSuchTable = 3078;

template <int k> float& Stel(const StoreAt& a) {
    return Sensors[a.n].Stel[a.s][k];
}
template <int k> double& StelTime(const StoreAt& a) {
    return Sensors[a.n].StelTime[a.s][k];
}

// The columns of Store_Data in their order: written by the per-minute store, read back
// (all but the keys) at a shift start.
const std::vector<StoreField>& StoreFields() {
    static const std::vector<StoreField> fields = {
        {"Shift_No", dbInteger, StoreField::Key([](const StoreAt& a) { return Variant(a.s); })},
        {"Start_Time", dbDate,
         StoreField::Key([](const StoreAt& a) { return Variant::Date(Shifts[a.s].StartTime); })},
        {"Stop_Time", dbDate,
         StoreField::Key([](const StoreAt& a) { return Variant::Date(Shifts[a.s].StopTime); })},
        {kSensorNoColumn, dbInteger, StoreField::Key([](const StoreAt& a) { return Variant(a.n); })},
        {"Sensor_Name", dbText,
         StoreField::Key([](const StoreAt& a) { return Variant(CheckStringToSave(Sensors[a.n].Name)); })},
        {"Min", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Min[a.s]; }},
        {"Min_Time", dbDate, [](const StoreAt& a) -> double& { return Sensors[a.n].MinTime[a.s]; }},
        {"Max", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Max[a.s]; }},
        {"Max_Time", dbDate, [](const StoreAt& a) -> double& { return Sensors[a.n].MaxTime[a.s]; }},
        {"8_Hr_Av", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Av8Hr[a.s]; }},
        {"Current_Stel", dbSingle, &Stel<0>},
        {"Stel_1", dbSingle, &Stel<1>},
        {"Stel_1_Time", dbDate, &StelTime<1>},
        {"Stel_2", dbSingle, &Stel<2>},
        {"Stel_2_Time", dbDate, &StelTime<2>},
        {"Stel_3", dbSingle, &Stel<3>},
        {"Stel_3_Time", dbDate, &StelTime<3>},
        {"Stel_4", dbSingle, &Stel<4>},
        {"Stel_4_Time", dbDate, &StelTime<4>},
    };
    return fields;
}

// The records of the shift's occurrence. A month file without its table (made by hand,
// or left half-made) gets the table: without it nothing could ever be stored there.
Recordset OpenOccurrence(const char* proc, Database& db, int16_t s) {
    try {
        return db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
    } catch (const VbError& e) {
        if (e.Number() != kErrNoSuchTable) throw;
    }
    EnsureTable(proc, db, kStoreTable, FieldDefsOf(StoreFields()));
    return db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
}

// Rewrites the records of one running occurrence: one record per configured sensor, in
// number order; records past the last are deleted. A number no configuration row names
// (a gap below a stray 32767) gets none.
void StoreOccurrence(const char* N, Database& db, int16_t s) {
    Recordset rs;
    if (!Step(N, [&] { rs = OpenOccurrence(N, db, s); })) return;
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    const int16_t last = MaxSensorNumber;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        if (IsConfiguredSensor(n)) {
            EditOrAddNew(N, rs);
            WriteRecordFields(N, rs, StoreFields(), StoreAt{s, n});
            UpdateAndMoveOn(N, rs);
        }
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(N, rs);
    Step(N, [&] { rs.Close(); });
}

// Reported for each minute a running occurrence is kept out of the store.
constexpr int32_t kErrRestorePending = 3260;

// Errors that say the file itself is unusable (not a database, damaged, another key), as
// opposed to one that cannot be reached for now.
bool IsDamage(int32_t number) {
    return number == kErrUnrecognizedFormat || number == kErrNotValidPassword;
}

// Counts the failures reported while it is installed and passes them on.
class FailureCount final : public ErrorReporter {
  public:
    FailureCount() : next_(Reporter()), guard_(Seam<ErrorReporter>::Install(this)) {}
    void Report(const std::string& text) override {
        ++count;
        next_.Report(text);
    }
    void Flush(bool all) override { next_.Flush(all); }
    void Note(const std::string& text) override { next_.Note(text); }
    int count = 0;

  private:
    ErrorReporter& next_;
    Seam<ErrorReporter>::Guard guard_;
};

// A month file that was set aside, and why.
struct SetAside {
    std::string as;
    VbError why{0};
};

// A new month file with its table, creating the store folder when it is missing.
void CreateStoreFile(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (ec) throw VbError(kErrPathNotFound);
    Workspace& ws = DBEngine().Workspaces(0);
    Database db = ws.CreateDatabase(file, kStoreConnect, dbEncrypt);
    db.Close();
    db = ws.OpenDatabase(file, false, false, kStoreConnect);
    EnsureTable("CheckTableStoreData", db, kStoreTable, FieldDefsOf(StoreFields()));
    db.Close();
}

// Moves an unusable month file out of the way under a name that says what it is; an
// existing file of that name is never replaced.
std::string SetAsideFile(const std::string& file) {
    const std::string base = file + ".damaged-" + FormatDate(Now(), "yyyymmdd-hhmmss");
    std::string as = base;
    for (int k = 2; std::filesystem::exists(as); ++k)
        as = base + "-" + std::to_string(k);
    std::error_code ec;
    std::filesystem::rename(file, as, ec);
    if (ec) throw VbError(kErrPathFileAccess);
    return as;
}

// The month file opened for a store or a restore (see Shift_StoreData).
Database OpenStoreFile(const std::string& file, SetAside& setAside) {
    Workspace& ws = DBEngine().Workspaces(0);
    if (!DirFinds(file)) CreateStoreFile(file);
    try {
        return ws.OpenDatabase(file, false, false, kStoreConnect);
    } catch (...) {
        VbError e = CurrentError();
        if (!IsDamage(e.Number())) throw e;
        setAside.why = std::move(e);
    }
    setAside.as = SetAsideFile(file);
    CreateStoreFile(file);
    return ws.OpenDatabase(file, false, false, kStoreConnect);
}

void ReportSetAside(const char* proc, const std::string& file, const SetAside& setAside,
                    const std::string& goesOn) {
    Reporter().Report(ErrorText(proc, setAside.why.Number(),
                                setAside.why.Description() + " The file " + file + " was set aside as " +
                                    setAside.as + " and a new one created; " + goesOn + "."));
}

// The operator sees on the main window since when records are lost, until a store works.
void NoteStoreOutcome(const char* proc, bool stored) {
    std::string& alarm = Display.StoreAlarm;
    if (stored) {
        if (alarm.empty()) return;
        Step(proc, [&] { Reporter().Note(std::string(proc) + ", records stored again after: " + alarm); });
        alarm.clear();
        return;
    }
    if (!alarm.empty()) return;
    Step(proc, [&] {
        alarm = "Records not stored since " + FormatDate(Now(), "hh:mm");
        Reporter().Note(std::string(proc) + ", " + alarm);
    });
}

} // namespace

std::string GetStoreFile(double date) {
    std::string file;
    Step("GetStoreFile",
         [&] { file = ProgramFolder() + "/Velmora/Vl" + FormatDate(date, "yyyy_mm") + ".mdb"; });
    return file;
}

std::string GetRecordSetString(int16_t shift) {
    std::string sql;
    Step("GetRecordSetString", [&] {
        const DateParts d = SplitDate(Shifts[shift].StartTime);
        sql = std::string("SELECT * ") + "FROM " + kStoreTable + " " +
              "WHERE (Year(Start_Time) = " + std::to_string(d.year) + " " +
              "AND Month(Start_Time) = " + std::to_string(d.month) + " " +
              "AND Day(Start_Time) = " + std::to_string(d.day) + " " +
              "AND Hour(Start_Time) = " + std::to_string(d.hour) + " " +
              "AND Minute(Start_Time) = " + std::to_string(d.minute) + " " +
              "AND Shift_No = " + std::to_string(shift) + ");";
    });
    return sql;
}

void CheckTableStoreData(int16_t shift) {
    const char* const N = "CheckTableStoreData";
    std::string file;
    if (!Step(N, [&] { file = GetStoreFile(Shifts[shift].StartTime); })) return;
    if (DirFinds(file)) return;
    Step(N, [&] { CreateStoreFile(file); });
}

// How the store keeps going when its file is in trouble:
//  - a missing store folder or month file is created whenever a store or restore needs it;
//  - a file that is not a database, is damaged or does not open with our key is set
//    aside under a name that says so and replaced by a new one in the same minute;
//  - a file that cannot be reached for now (locked by another program beyond the lock
//    wait, a folder without permission) is left as it is and tried again next minute.
// A running occurrence whose stored record could not be read at its start
// (Shifts[s].RestorePending, kept by the run control, which retries the restore each
// minute) is not stored at all: its figures started from zero, and storing them would
// overwrite the record they should have continued from.
void Shift_StoreData() {
    const char* const N = "Shift_StoreData";
    if (MaxSensorNumber <= 0) return;
    bool allStored = true;
    // The running shifts by month file, in shift order. Each file is opened once, so the
    // whole minute is one transaction per file: a crash leaves the previous minute whole.
    std::vector<std::pair<std::string, std::vector<int16_t>>> files;
    for (int16_t s = 1; s <= 4; ++s) {
        bool running = false;
        Step(N, [&] { running = Shifts[s].Running == 1; });
        if (!running) continue;
        if (Shifts[s].RestorePending) {
            allStored = false;
            Step(N, [&] {
                throw VbError(kErrRestorePending, "Shift " + std::to_string(s) +
                                                      " not stored: its stored record could not be read yet");
            });
            continue;
        }
        const std::string file = GetStoreFile(Shifts[s].StartTime);
        auto it = files.begin();
        while (it != files.end() && it->first != file)
            ++it;
        if (it == files.end())
            files.push_back({file, {s}});
        else
            it->second.push_back(s);
    }
    Workspace& ws = DBEngine().Workspaces(0);
    for (const auto& [path, shifts] : files) {
        const std::string& file = path; // a lambda may not name a structured binding (clang 14)
        SetAside setAside;
        {
            FailureCount failures;
            Database db;
            if (Step(N, [&] { db = OpenStoreFile(file, setAside); })) {
                for (int16_t s : shifts)
                    StoreOccurrence(N, db, s);
                // Through the same open: the minute's rows and records commit together.
                StoreMinuteHistory(N, db);
                Step(N, [&] { db.Close(); });
            }
            allStored = allStored && failures.count == 0;
        }
        if (!setAside.as.empty())
            ReportSetAside(N, file, setAside, "the running shifts go on from their figures");
    }
    ws.Close();
    NoteStoreOutcome(N, allStored);
}

bool GetLastStoreData(int16_t shift) {
    const char* const N = "GetLastStoreData";
    const int16_t s = shift;
    Workspace& ws = DBEngine().Workspaces(0);
    std::string file;
    if (!Step(N, [&] { file = GetStoreFile(Shifts[s].StartTime); })) return false;
    // Where there is no file there is no record to lose: the occurrence starts from zero
    // even when the file cannot be created yet (the store will try again each minute).
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    const bool surelyMissing =
        !exists && (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory);
    Database db;
    SetAside setAside;
    if (!Step(N, [&] { db = OpenStoreFile(file, setAside); })) return surelyMissing;
    if (!setAside.as.empty()) {
        ReportSetAside(N, file, setAside, "shift " + std::to_string(s) + " goes on from zero");
    } else {
        Recordset rs;
        int32_t failure = 0;
        auto move = [&](auto&& op) {
            try {
                op();
                return true;
            } catch (...) {
                const VbError e = CurrentError();
                ReportError(N, e);
                failure = e.Number();
                return false;
            }
        };
        int32_t read = 0;
        if (move([&] { rs = OpenOccurrence(N, db, s); })) {
            bool any = false;
            if (move([&] { any = rs.RecordCount() != 0; }) && any && move([&] { rs.MoveFirst(); })) {
                for (;;) {
                    bool atEnd = true;
                    if (!move([&] { atEnd = rs.Eof(); }) || atEnd) break;
                    int16_t n = 0;
                    Step(N, [&] { n = CheckInteger(rs.Fields(kSensorNoColumn).Value()); });
                    ReadRecordFields(N, rs, StoreFields(), StoreAt{s, n});
                    ++read;
                    if (!move([&] { rs.MoveNext(); })) break;
                }
            }
            Step(N, [&] { rs.Close(); });
        }
        Step(N, [&] { db.Close(); });
        if (failure != 0 && !IsDamage(failure)) return false; // try again next minute
        if (failure != 0) {
            // Damaged inside: keep what could be read, put the file aside, start a new one.
            Step(N, [&] {
                setAside.as = SetAsideFile(file);
                setAside.why = VbError(failure);
                CreateStoreFile(file);
            });
            ReportSetAside(N, file, setAside,
                           read > 0 ? "shift " + std::to_string(s) + " goes on from the " +
                                          std::to_string(read) + " records that could still be read"
                                    : "shift " + std::to_string(s) + " goes on from zero");
        }
    }
    ws.Close();
    return true;
}

} // namespace velmora
