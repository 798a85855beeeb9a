#include "db/limits_db.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/table_check.h"
#include "db/record_fields.h"
#include "engine/limit_checks.h"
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
        // Appended later: a file from before gets them empty, which reads as none. No name
        // is part of another, since the table check finds a column by its name's text.
        {"Low_Limit", dbSingle, [](const int16_t& n) -> float& { return SensorLimits[n].LowLimit; }},
        {"Low_Action", dbSingle, [](const int16_t& n) -> float& { return SensorLimits[n].LowActionLevel; }},
        {"Unack_Tag", dbLong, [](const int16_t& n) -> int32_t& { return SensorLimits[n].UnackTag; }},
    };
    return fields;
}

// One value the columns hold but the alarms cannot use: said once, and read as none.
void NotUsed(const char* proc, int16_t n, const char* column, const std::string& value, const std::string& why) {
    Step(proc, [&] {
        std::string who = "sensor " + std::to_string(n);
        if (n <= Sensors.Upper() && !Sensors[n].Name.empty()) who += " \"" + Sensors[n].Name + "\"";
        throw VbError(kErrInvalidCall, std::string(kSensorLimitsTable) + " (" + who + "), " + column + ": \"" +
                                           value + "\" " + why + "; not used");
    });
}

std::string Text(float v) {
    return VariantText(Variant(v));
}

// What a load read that no save of the setup tab writes: a negative low limit or low action
// level (none is 0), a low action level not above its low limit, an unacknowledged tag that
// is no input tag or shares a tag with another writer. Unacknowledged tags are taken in
// sensor order, so of two sensors sharing one the first keeps it.
void DropUnusableLowLimitsAndUnackTags(const char* proc, const std::vector<bool>& read) {
    const int16_t last = static_cast<int16_t>(std::min<long>(SensorLimits.Upper(), static_cast<long>(read.size()) - 1));
    std::vector<int32_t> unack(static_cast<size_t>(std::max<int16_t>(last, 0)) + 1, 0);
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        SensorLimitsRec& l = SensorLimits[n];
        unack[static_cast<size_t>(n)] = l.UnackTag;
        l.UnackTag = 0;
        if (!read[static_cast<size_t>(n)]) continue;
        if (l.LowLimit < 0) {
            NotUsed(proc, n, "Low_Limit", Text(l.LowLimit), "is negative");
            l.LowLimit = 0;
        }
        if (l.LowActionLevel < 0) {
            NotUsed(proc, n, "Low_Action", Text(l.LowActionLevel), "is negative");
            l.LowActionLevel = 0;
        }
        if (const std::string why = LowActionLevelProblem(l.LowLimit, l.LowActionLevel); !why.empty()) {
            NotUsed(proc, n, "Low_Action", Text(l.LowActionLevel), why);
            l.LowActionLevel = 0;
        }
        if (n == INT16_MAX) break;
    }
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        const int32_t tag = unack[static_cast<size_t>(n)];
        if (const std::string why = UnackTagProblem(n, tag); !why.empty())
            NotUsed(proc, n, "Unack_Tag", std::to_string(tag), why);
        else
            SensorLimits[n].UnackTag = tag;
        if (n == INT16_MAX) break;
    }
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
    // The longest shelving time is a site setting of General_Information, loaded before.
    Step(N, [] {
        const int32_t maxShelveHours = MaxShelveHoursSetting;
        ResetLimits();
        MaxShelveHoursSetting = maxShelveHours;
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
    const std::vector<bool> read = ReadNumberedRecords(N, rs, LimitFields(), kSensorLimitsTable, kNumberColumn,
                                                       MaxSensorNumber, RowsPastLast::PassedOver);
    DropUnusableLowLimitsAndUnackTags(N, read);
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
