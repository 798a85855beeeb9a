#include "db/limits_db.h"

#include <vector>

#include "db/dao/dao.h"
#include "db/dao/table_check.h"
#include "db/record_fields.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

using LimitField = NumberedField;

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
    // Deleting the last sensor leaves its limits row until the next save: no fault.
    ReadNumberedRecords(N, rs, LimitFields(), kSensorLimitsTable, kNumberColumn, MaxSensorNumber,
                        RowsPastLast::PassedOver);
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void SaveSensorLimits() {
    const char* const N = "SaveSensorLimits";
    BusyPointer busy;
    Step(N, [] { SizeLimits(); });
    // A sensor's limits going with the sensor are told by its deletion.
    static const NumberedAudit audit{"Limits", "Limit changed", nullptr, nullptr};
    SaveNumberedRecords(
        N, kSensorLimitsTable, LimitFields(), MaxSensorNumber,
        [&](Database& db) { EnsureTable(N, db, kSensorLimitsTable, FieldDefsOf(LimitFields())); },
        IsConfiguredSensor, &audit);
}

} // namespace velmora
