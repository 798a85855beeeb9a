#include "db/store.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/table_check.h"
#include "db/failure_watch.h"
#include "db/fields.h"
#include "db/minute_history.h"
#include "db/record_fields.h"
#include "db/seal.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "engine/audit.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

// "Cannot find the input table or query".
constexpr int32_t kErrNoSuchTable = 3078;

// The records of the shift's occurrence. A month file without its table (made by hand,
// or left half-made) gets the table: without it nothing could ever be stored there.
Recordset OpenOccurrence(const char* proc, Database& db, int16_t s) {
    try {
        return db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
    } catch (const VbError& e) {
        if (e.Number() != kErrNoSuchTable) throw;
    }
    EnsureTable(proc, db, kStoreTable, FieldDefsOf(StoreFields()));
    EnsureStoreIndex(db);
    EnsureSealTables(db); // the records carry their seal
    return db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
}

// Rewrites the records of one running occurrence: one record per configured sensor, in
// number order; records past the last are deleted. A number no configuration row names
// (a gap below a stray 32767) gets none.
// Each record carries the seal of the store that wrote it, and the seal notes what was written.
void StoreOccurrence(const char* N, Database& db, int16_t s, MinuteSeal& seal) {
    const int64_t sealNo = seal.Number();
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
            if (sealNo != 0) Step(N, [&] { rs.Fields(kSealColumn) = Variant(static_cast<int32_t>(sealNo)); });
            if (Step(N, [&] { rs.Update(); })) Step(N, [&] { seal.Wrote(s, rs); });
            Step(N, [&] {
                if (!rs.Eof()) rs.MoveNext();
            });
        }
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(N, rs);
    Step(N, [&] { rs.Close(); });
}

// Reported for each minute a running occurrence is kept out of the store.
constexpr int32_t kErrRestorePending = 3260;

// A month file that was set aside, and why.
struct SetAside {
    std::string as;
    VbError why{0};
};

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
    // A journal left by a write cut short belongs to the file set aside: the new file of
    // that name would take it for its own and roll foreign pages into itself.
    const std::string journal = file + "-journal";
    if (std::filesystem::exists(journal, ec)) std::filesystem::rename(journal, as + "-journal", ec);
    return as;
}

// The month file opened for a store or a restore (see Shift_StoreData).
Database OpenStoreFile(const std::string& file, SetAside& setAside) {
    Workspace& ws = DBEngine().Workspaces(0);
    if (!DirFinds(file)) CreateStoreFile(file);
    try {
        Database db = ws.OpenDatabase(file, false, false, kStoreConnect);
        EnsureStoreIndex(db); // a file made before the index gets it here
        return db;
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
    NoteAudit("Damaged file set aside", file, std::to_string(setAside.why.Number()) + "-" + setAside.why.Description(),
              setAside.as);
}

StoreHealth& Health() {
    static StoreHealth health;
    return health;
}

// Since when records are lost is kept until a store works; the log notes both ends.
void NoteStoreOutcome(const char* proc, bool stored) {
    StoreHealth& health = Health();
    if (stored) {
        if (!health.failing) return;
        Step(proc, [&] {
            Reporter().Note(std::string(proc) + ", records stored again after: " + StoreHealthText(health));
        });
        NoteAudit("Store recovered", "", StoreHealthText(health), "");
        health = StoreHealth{};
        return;
    }
    if (health.failing) return;
    Step(proc, [&] {
        health = StoreHealth{true, Now()};
        Reporter().Note(std::string(proc) + ", " + StoreHealthText(health));
    });
    NoteAudit("Store failing", "", "", StoreHealthText(health));
}

// ---------------------------------------------------------------------------------------
// Minute rows held while their file cannot be stored

// The rows one month file is owed, oldest first.
struct HeldFile {
    std::deque<MinuteHistoryRow> rows;
    MinuteHistoryRow first; // the oldest row held since the file last stored all it was owed
    size_t late = 0;        // rows of that stretch written late so far
};

struct HeldRows {
    std::map<std::string, HeldFile> files;
    size_t count = 0;
    size_t bound = kMaxHeldMinuteRows;
    uint64_t dropped = 0; // since the program started
};

HeldRows& Held() {
    static HeldRows held;
    return held;
}

// At most this many held rows go with one store of a file, whole minutes: a day of a
// thousand sensors held back is written over the next half hour instead of in one tick
// that would stop the scan for half a minute.
constexpr size_t kLateRowsPerStore = 64 * 1024;

std::string RowTime(double date) {
    return FormatDate(date, "dd/mm/yyyy hh:mm");
}

// A row's minute as the operator saw it on the clock.
std::string RowTime(const MinuteHistoryRow& row) {
    return RowTime(LocalMinuteDate(row));
}

// Keeps the held rows within the bound: the oldest minutes of any file go first, and the
// log says how many went; this is a loss, so it is reported as a failure.
void DropOldest(const char* proc) {
    HeldRows& h = Held();
    if (h.count <= h.bound) return;
    size_t dropped = 0;
    MinuteHistoryRow from;
    while (h.count > h.bound) {
        auto oldest = h.files.end();
        for (auto it = h.files.begin(); it != h.files.end(); ++it)
            if (!it->second.rows.empty() &&
                (oldest == h.files.end() ||
                 it->second.rows.front().minute < oldest->second.rows.front().minute))
                oldest = it;
        if (oldest == h.files.end()) break;
        if (dropped == 0) from = oldest->second.rows.front();
        oldest->second.rows.pop_front();
        --h.count;
        ++dropped;
        if (oldest->second.rows.empty()) h.files.erase(oldest);
    }
    h.dropped += dropped;
    Step(proc, [&] {
        throw VbError(kErrOutOfMemory, std::to_string(dropped) +
                                           " minute rows not stored were dropped, the oldest from " +
                                           RowTime(from) + ": no more than " + std::to_string(h.bound) +
                                           " are held (" + std::to_string(h.dropped) + " dropped in all)");
    });
}

// Rows the file could not take go behind those it is owed already. `bounded` false: the
// caller is about to store them and keeps the bound afterwards.
void Hold(const char* proc, const std::string& file, const std::vector<MinuteHistoryRow>& rows,
          bool bounded = true) {
    if (rows.empty()) return;
    HeldRows& h = Held();
    HeldFile& f = h.files[file];
    if (f.rows.empty() && f.late == 0) {
        f.first = rows.front();
        Step(proc, [&] {
            Reporter().Note(std::string(proc) + ", minute rows from " + RowTime(f.first) +
                            " held in memory until " + file + " stores again");
        });
    }
    f.rows.insert(f.rows.end(), rows.begin(), rows.end());
    h.count += rows.size();
    if (bounded) DropOldest(proc);
}

// The oldest rows the file is owed, up to the store's share, ending with a whole minute.
std::vector<MinuteHistoryRow> TakeHeld(const std::string& file) {
    std::vector<MinuteHistoryRow> batch;
    const auto it = Held().files.find(file);
    if (it == Held().files.end()) return batch;
    const std::deque<MinuteHistoryRow>& rows = it->second.rows;
    size_t n = std::min(rows.size(), kLateRowsPerStore);
    while (n < rows.size() && n > 0 && rows[n].minute == rows[n - 1].minute)
        ++n;
    batch.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
    return batch;
}

// The first `count` rows the file was owed are stored; once it is owed none, the log
// says what came late.
void WrittenHeld(const char* proc, const std::string& file, size_t count) {
    HeldRows& h = Held();
    const auto it = h.files.find(file);
    if (it == h.files.end()) return;
    HeldFile& f = it->second;
    count = std::min(count, f.rows.size());
    f.rows.erase(f.rows.begin(), f.rows.begin() + static_cast<std::ptrdiff_t>(count));
    h.count -= count;
    f.late += count;
    if (!f.rows.empty()) return;
    Step(proc, [&] {
        Reporter().Note(std::string(proc) + ", " + std::to_string(f.late) + " minute rows held from " +
                        RowTime(f.first) + " written late to " + file);
    });
    h.files.erase(it);
}

bool HasHeld(const std::string& file) {
    const auto it = Held().files.find(file);
    return it != Held().files.end() && !it->second.rows.empty();
}

// The minute rows of the running occurrences that the file set aside still gives, held for
// the new file ahead of everything it is owed: the occurrences go on in the new file with
// their whole history, so their TWA and rolling STEL still count every stored minute. Both
// tables of the file are read, those of files from before the real-minute key included.
// A row of a minute and sensor the new file was just given, or is owed already, is not
// taken: that one is the later (a minute the damaged file committed before it was set
// aside, or a minute stored again after the clock was set back), and a row is written once.
void KeepRowsOfSetAside(const char* proc, const std::string& file, const std::string& as,
                        const std::vector<int16_t>& shifts, const std::vector<MinuteHistoryRow>& given) {
    double from = 0;
    for (int16_t s : shifts)
        if (Shifts[s].StartTime > 0 && (from == 0 || Shifts[s].StartTime < from)) from = Shifts[s].StartTime;
    if (from == 0) return;
    std::vector<MinuteHistoryRow> rows;
    int32_t failure = 0;
    try {
        const int64_t first = FirstRealMinute(from);
        const int64_t last = RealMinute(ReadClock().utc);
        Database db = DBEngine().Workspaces(0).OpenDatabase(as, false, true, kStoreConnect);
        ReadMinuteRows(db, first, last, rows);
        db.Close();
    } catch (...) {
        failure = CurrentError().Number();
    }
    if (failure != 0) {
        Step(proc, [&] {
            throw VbError(failure, "the minute rows of the running shifts from " +
                                       (rows.empty() ? RowTime(from) : RowTime(rows.back())) +
                                       " could not be read from " + as + "; " + std::to_string(rows.size()) +
                                       " rows before them were");
        });
    }
    HeldRows& h = Held();
    const auto key = [](const MinuteHistoryRow& r) {
        return std::pair<int64_t, int16_t>(r.minute, r.sensor);
    };
    std::set<std::pair<int64_t, int16_t>> taken;
    for (const MinuteHistoryRow& r : given)
        taken.insert(key(r));
    if (const auto it = h.files.find(file); it != h.files.end())
        for (const MinuteHistoryRow& r : it->second.rows)
            taken.insert(key(r));
    if (!taken.empty())
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const MinuteHistoryRow& r) { return taken.count(key(r)) != 0; }),
                   rows.end());
    if (rows.empty()) return;
    HeldFile& f = h.files[file];
    if ((f.rows.empty() && f.late == 0) || rows.front().minute < f.first.minute) f.first = rows.front();
    Step(proc, [&] {
        Reporter().Note(std::string(proc) + ", " + std::to_string(rows.size()) + " minute rows from " +
                        RowTime(rows.front()) + " taken from " + as + " to be written to " + file);
    });
    f.rows.insert(f.rows.begin(), rows.begin(), rows.end());
    h.count += rows.size();
    DropOldest(proc);
}

// ---------------------------------------------------------------------------------------
// One month file's store

// What one month file gets this minute.
struct FileStore {
    std::string file;
    std::vector<int16_t> shifts; // the running occurrences stored in it
    bool rowsDue = false;        // the minute's rows go to it
    bool onlyPending = false;    // its running occurrences all wait for their restore
};

// Stores the records of the file's running occurrences and the minute rows it is owed in
// one transaction. Damage met on the way (at the open, or in any read or write after it)
// sets the file aside and the minute is stored again in a new file from the figures in
// memory. Returns whether every step of the records succeeded; rows the file could not
// take are held for it.
bool StoreFile(const char* N, const FileStore& e, const std::vector<MinuteHistoryRow>& rows) {
    // With rows held for the file, the minute's rows queue up behind them: the file's
    // minutes are always stored oldest first.
    if (e.rowsDue && HasHeld(e.file)) Hold(N, e.file, rows, false);
    std::vector<MinuteHistoryRow> late;
    const bool fromHeld = HasHeld(e.file);
    if (fromHeld) late = TakeHeld(e.file);
    static const std::vector<MinuteHistoryRow> none;
    const std::vector<MinuteHistoryRow>& batch = fromHeld ? late : e.rowsDue ? rows : none;

    SetAside setAside;
    bool setAsideHere = false; // after an open that worked: its minute rows may still be read
    bool recordsStored = false;
    bool rowsStored = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<VbError> damage;
        {
            FailureWatch failures;
            Database db;
            bool rowsWritten = false;
            bool closed = false;
            if (Step(N, [&] { db = OpenStoreFile(e.file, setAside); })) {
                // Through the same open: the minute's rows and records commit together,
                // under one seal over what was written. A change that cannot be sealed is
                // not committed: the file keeps its previous minute, the rows are held.
                MinuteSeal seal;
                if (Step(N, [&] { seal.Begin(db, batch); })) {
                    for (int16_t s : e.shifts)
                        StoreOccurrence(N, db, s, seal);
                    rowsWritten = Step(N, [&] { WriteMinuteHistory(db, batch, seal.Number()); });
                    const bool rewritten = failures.count == 0;
                    if (Step(N, [&] { seal.Finish(db, e.shifts, rewritten); })) {
                        closed = Step(N, [&] { db.Close(); });
                    } else {
                        RollBack(db);
                        rowsWritten = false;
                        Step(N, [&] { db.Close(); });
                    }
                } else {
                    RollBack(db);
                    Step(N, [&] { db.Close(); });
                }
            }
            recordsStored = failures.count == 0;
            rowsStored = rowsWritten && closed;
            damage = std::move(failures.damage);
        }
        // A file set aside at its open was replaced already; a new one is not set aside.
        if (!damage || !setAside.as.empty() || attempt > 0) break;
        if (!Step(N, [&] {
                setAside.as = SetAsideFile(e.file);
                setAside.why = *damage;
                setAsideHere = true;
                CreateStoreFile(e.file);
            }))
            break;
    }
    if (rowsStored && fromHeld) {
        WrittenHeld(N, e.file, batch.size());
    } else if (!rowsStored && !fromHeld) {
        Hold(N, e.file, batch);
    }
    DropOldest(N);
    if (!setAside.as.empty()) {
        ReportSetAside(N, e.file, setAside, "the running shifts go on from their figures");
        if (setAsideHere) KeepRowsOfSetAside(N, e.file, setAside.as, e.shifts, rowsStored ? batch : none);
    }
    return recordsStored;
}

} // namespace

StoreHealth CurrentStoreHealth() {
    return Health();
}

std::string StoreHealthText(const StoreHealth& health) {
    return health.failing ? "Records not stored since " + FormatDate(health.since, "hh:mm") : std::string();
}

void ResetStoreHealth() {
    Health() = StoreHealth{};
}

size_t HeldMinuteRows() {
    return Held().count;
}

void ClearHeldMinuteRows() {
    HeldRows& h = Held();
    h.files.clear();
    h.count = 0;
    h.dropped = 0;
}

size_t SetHeldMinuteRowsBound(size_t rows) {
    const size_t previous = Held().bound;
    Held().bound = rows == 0 ? kMaxHeldMinuteRows : rows;
    return previous;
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
//  - a file that is not a database, is damaged or does not open with our key, found at
//    the open or by any read or write after it, is set aside under a name that says so
//    and the minute is stored in a new one, from the figures in memory, in the same minute;
//  - a file that cannot be reached for now (locked by another program beyond the lock
//    wait, a folder without permission, a full disk) is left as it is and tried again
//    next minute.
// The minute rows a file could not take are held in memory and written, oldest first,
// once it stores again: the records carry their running figures anyway, the minute
// history would otherwise keep a gap.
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
    std::vector<FileStore> files;
    auto entry = [&](const std::string& file) -> FileStore& {
        for (FileStore& e : files)
            if (e.file == file) return e;
        files.push_back({file, {}, false, true});
        return files.back();
    };
    for (int16_t s = 1; s <= 4; ++s) {
        bool running = false;
        Step(N, [&] { running = Shifts[s].Running == 1; });
        if (!running) continue;
        const std::string file = GetStoreFile(Shifts[s].StartTime);
        FileStore& e = entry(file);
        e.rowsDue = true;
        if (Shifts[s].RestorePending) {
            allStored = false;
            Step(N, [&] {
                throw VbError(kErrRestorePending, "Shift " + std::to_string(s) +
                                                      " not stored: its stored record could not be read yet");
            });
            continue;
        }
        e.shifts.push_back(s);
        e.onlyPending = false;
    }
    // A file owed rows from earlier minutes gets them even when no shift runs in it now.
    for (const auto& [file, held] : Held().files) {
        bool listed = false;
        for (const FileStore& e : files)
            listed = listed || e.file == file;
        if (!listed) files.push_back({file, {}, false, false});
    }
    std::vector<MinuteHistoryRow> rows;
    if (!files.empty()) rows = MinuteHistoryRows(N);
    Workspace& ws = DBEngine().Workspaces(0);
    for (const FileStore& e : files) {
        // A file whose occurrences wait for their restore is not opened (what kept the
        // restore out keeps the store out too); its rows wait with them.
        if (e.onlyPending) {
            Hold(N, e.file, rows);
            continue;
        }
        const bool stored = StoreFile(N, e, rows);
        if (!e.shifts.empty()) allStored = allStored && stored;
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
