#include "db/store.h"

#include <vector>

#include "db/config_db.h"
#include "db/dao.h"
#include "db/table_check.h"
#include "engine/errors.h"
#include "engine/oledate.h"
#include "engine/paths.h"
#include "engine/records.h"

namespace velmora {

namespace {

const std::vector<FieldDef>& StoreFields() {
    static const std::vector<FieldDef> fields = {
        {"Shift_No", dbInteger}, {"Start_Time", dbDate}, {"Stop_Time", dbDate},      {"Sensor_No", dbInteger},
        {"Sensor_Name", dbText}, {"Min", dbSingle},      {"Min_Time", dbDate},       {"Max", dbSingle},
        {"Max_Time", dbDate},    {"8_Hr_Av", dbSingle},  {"Current_Stel", dbSingle}, {"Stel_1", dbSingle},
        {"Stel_1_Time", dbDate}, {"Stel_2", dbSingle},   {"Stel_2_Time", dbDate},    {"Stel_3", dbSingle},
        {"Stel_3_Time", dbDate}, {"Stel_4", dbSingle},   {"Stel_4_Time", dbDate}};
    return fields;
}

const char* const kStelNames[5] = {"Current_Stel", "Stel_1", "Stel_2", "Stel_3", "Stel_4"};
const char* const kStelTimeNames[5] = {"", "Stel_1_Time", "Stel_2_Time", "Stel_3_Time", "Stel_4_Time"};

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
        Step(N, [&] { rs.Fields("Shift_No") = s; });
        Step(N, [&] { rs.Fields("Start_Time") = Variant::Date(Shifts[s].StartTime); });
        Step(N, [&] { rs.Fields("Stop_Time") = Variant::Date(Shifts[s].StopTime); });
        Step(N, [&] { rs.Fields("Sensor_No") = n; });
        Step(N, [&] { rs.Fields("Sensor_Name") = CheckStringToSave(Sensors[n].Name); });
        Step(N, [&] { rs.Fields("Min") = Sensors[n].Min[s]; });
        Step(N, [&] { rs.Fields("Min_Time") = Variant::Date(Sensors[n].MinTime[s]); });
        Step(N, [&] { rs.Fields("Max") = Sensors[n].Max[s]; });
        Step(N, [&] { rs.Fields("Max_Time") = Variant::Date(Sensors[n].MaxTime[s]); });
        Step(N, [&] { rs.Fields("8_Hr_Av") = Sensors[n].Av8Hr[s]; });
        for (int k = 0; k <= 4; ++k) {
            Step(N, [&] { rs.Fields(kStelNames[k]) = Sensors[n].Stel[s][k]; });
            if (k > 0)
                Step(N, [&] { rs.Fields(kStelTimeNames[k]) = Variant::Date(Sensors[n].StelTime[s][k]); });
        }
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
    Step(N, [&] { db = ws.CreateDatabase(file, kStoreConnect, dbEncrypt); });
    Step(N, [&] { db.Close(); });
    Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); });
    EnsureTable(N, db, kStoreTable, StoreFields());
    Recordset rs;
    Step(N, [&] { rs = db.OpenRecordset(kStoreTable); });
    Step(N, [&] { rs.Close(); });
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
        Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); });
        for (int16_t s : shifts)
            StoreOccurrence(N, db, s);
        if (db) Step(N, [&] { db.Close(); });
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
    Step(N, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); });
    if (!Step(N, [&] { rs = db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset); })) {
        if (db) Step(N, [&] { db.Close(); });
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
            Step(N, [&] { n = CheckInteger(rs.Fields("Sensor_No").Value()); });
            Step(N, [&] {
                const float v = CheckSingle(rs.Fields("Min").Value());
                Sensors[n].Min[s] = v;
            });
            Step(N, [&] {
                const double v = CheckDate(rs.Fields("Min_Time").Value());
                Sensors[n].MinTime[s] = v;
            });
            Step(N, [&] {
                const float v = CheckSingle(rs.Fields("Max").Value());
                Sensors[n].Max[s] = v;
            });
            Step(N, [&] {
                const double v = CheckDate(rs.Fields("Max_Time").Value());
                Sensors[n].MaxTime[s] = v;
            });
            Step(N, [&] {
                const float v = CheckSingle(rs.Fields("8_Hr_Av").Value());
                Sensors[n].Av8Hr[s] = v;
            });
            for (int k = 0; k <= 4; ++k) {
                Step(N, [&] {
                    const float v = CheckSingle(rs.Fields(kStelNames[k]).Value());
                    Sensors[n].Stel[s][k] = v;
                });
                if (k > 0)
                    Step(N, [&] {
                        const double v = CheckDate(rs.Fields(kStelTimeNames[k]).Value());
                        Sensors[n].StelTime[s][k] = v;
                    });
            }
            if (!Step(N, [&] { rs.MoveNext(); })) break;
        }
    }
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

} // namespace velmora
