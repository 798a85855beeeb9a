#include "db/limits_db.h"

#include <vector>

#include "db/config_db.h"
#include "db/dao.h"
#include "db/record_fields.h"
#include "db/table_check.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

using LimitField = RecordField<int16_t>;

constexpr const char* kNumberColumn = "Number";

// The columns of Sensor_Limits in their order; row n holds SensorLimits[n].
const std::vector<LimitField>& LimitFields() {
    static const std::vector<LimitField> fields = {
        {kNumberColumn, dbInteger, LimitField::Key([](const int16_t& n) { return Variant(n); })},
        {"Av8Hr_Limit", dbSingle, [](const int16_t& n) -> float& { return SensorLimits[n].Av8Hr; }},
        {"Stel_Limit", dbSingle, [](const int16_t& n) -> float& { return SensorLimits[n].Stel; }},
        {"Ceiling_Limit", dbSingle, [](const int16_t& n) -> float& { return SensorLimits[n].Ceiling; }},
        {"Action_Level", dbInteger, [](const int16_t& n) -> int16_t& { return SensorLimits[n].ActionLevel; }},
        {"Alarm_Tag", dbLong, [](const int16_t& n) -> int32_t& { return SensorLimits[n].AlarmTag; }},
    };
    return fields;
}

} // namespace

void CheckTableSensorLimits() {
    const char* const N = "CheckTableSensorLimits";
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return;
    EnsureTable(N, db, kSensorLimitsTable, FieldDefsOf(LimitFields()));
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void LoadSensorLimits() {
    const char* const N = "LoadSensorLimits";
    // What a previous load (or a smaller sensor count) left is not this file's.
    Step(N, [] {
        ResetLimits();
        SizeLimits();
    });
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return;
    if (!Step(N, [&] { rs = db.OpenRecordset(kSensorLimitsTable); })) {
        Step(N, [&] { db.Close(); });
        return;
    }
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    for (;;) {
        bool atEnd = true;
        if (!Step(N, [&] { atEnd = rs.Eof(); }) || atEnd) break;
        int16_t n = 0;
        Step(N, [&] { n = CheckInteger(rs.Fields(kNumberColumn).Value()); });
        if (n >= 1 && n <= MaxSensorNumber) ReadRecordFields(N, rs, LimitFields(), n);
        if (!Step(N, [&] { rs.MoveNext(); })) break;
    }
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void SaveSensorLimits() {
    const char* const N = "SaveSensorLimits";
    BusyPointer busy;
    Step(N, [] { SizeLimits(); });
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return;
    EnsureTable(N, db, kSensorLimitsTable, FieldDefsOf(LimitFields()));
    if (!Step(N, [&] { rs = db.OpenRecordset(kSensorLimitsTable); })) {
        Step(N, [&] { db.Close(); });
        return;
    }
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    const int16_t last = MaxSensorNumber;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        EditOrAddNew(N, rs);
        WriteRecordFields(N, rs, LimitFields(), n);
        UpdateAndMoveOn(N, rs);
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(N, rs);
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

} // namespace velmora
