#include "db/store.h"

#include <vector>

#include "db/config_db.h"
#include "db/dao.h"
#include "db/record_fields.h"
#include "db/table_check.h"
#include "engine/paths.h"
#include "engine/records.h"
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

// Rewrites the records of one running occurrence: record n is sensor n; records past
// MaxSensorNumber are deleted.
void StoreOccurrence(const char* N, const Database& db, int16_t s) {
    Recordset rs;
    if (!Step(N, [&] { rs = db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset); })) return;
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    const int16_t last = MaxSensorNumber;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        EditOrAddNew(N, rs);
        WriteRecordFields(N, rs, StoreFields(), StoreAt{s, n});
        UpdateAndMoveOn(N, rs);
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(N, rs);
    Step(N, [&] { rs.Close(); });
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
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    // Each step needs the one before; after a failure the rest would only repeat it.
    if (!Step(N, [&] { db = ws.CreateDatabase(file, kStoreConnect, dbEncrypt); })) return;
    Step(N, [&] { db.Close(); });
    if (!Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); })) return;
    EnsureTable(N, db, kStoreTable, FieldDefsOf(StoreFields()));
    Recordset rs;
    if (Step(N, [&] { rs = db.OpenRecordset(kStoreTable); })) Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void Shift_StoreData() {
    const char* const N = "Shift_StoreData";
    if (MaxSensorNumber <= 0) return;
    // The running shifts by month file, in shift order. Each file is opened once, so the
    // whole minute is one transaction per file: a crash leaves the previous minute whole.
    std::vector<std::pair<std::string, std::vector<int16_t>>> files;
    for (int16_t s = 1; s <= 4; ++s) {
        bool running = false;
        Step(N, [&] { running = Shifts[s].Running == 1; });
        if (!running) continue;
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
        Database db;
        // A file that did not open has said why; its shifts have nothing to add.
        if (!Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); })) continue;
        for (int16_t s : shifts)
            StoreOccurrence(N, db, s);
        Step(N, [&] { db.Close(); });
    }
    ws.Close();
}

void GetLastStoreData(int16_t shift) {
    const char* const N = "GetLastStoreData";
    CheckTableStoreData(shift);
    const int16_t s = shift;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    std::string file;
    Step(N, [&] { file = GetStoreFile(Shifts[s].StartTime); });
    if (!Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); })) return;
    if (!Step(N, [&] { rs = db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset); })) {
        Step(N, [&] { db.Close(); });
        return;
    }
    bool any = false;
    Step(N, [&] { any = rs.RecordCount() != 0; });
    if (any) {
        Step(N, [&] { rs.MoveFirst(); });
        for (;;) {
            bool atEnd = true;
            if (!Step(N, [&] { atEnd = rs.Eof(); }) || atEnd) break;
            int16_t n = 0;
            Step(N, [&] { n = CheckInteger(rs.Fields(kSensorNoColumn).Value()); });
            ReadRecordFields(N, rs, StoreFields(), StoreAt{s, n});
            if (!Step(N, [&] { rs.MoveNext(); })) break;
        }
    }
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

} // namespace velmora
