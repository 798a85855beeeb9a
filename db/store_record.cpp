/*
 * Describes each Store_Data column once, in a static table that pairs the column's name and type
 * with two accessors: one reaching the program's figure for a record (shift s, sensor n), and, for
 * shown columns, one reaching a ReportRecord field. StoreFields and ReportFields each build their
 * list from that table on first call and keep its order. The store's writes and the report's reads
 * therefore cannot drift apart. Current_Stel has no report accessor, so it appears only in
 * StoreFields.
 */
#include "db/store_record.h"

#include <optional>

#include "db/fields.h"
#include "engine/records.h"

namespace velmora {

namespace {

// Slot k of the sensor's STEL array for shift a.s: slot 0 is the running value stored as
// Current_Stel, and slots 1..4 are stored as Stel_1..Stel_4.
template <int k> float& Stel(const StoreAt& a) {
    return Sensors[a.n].Stel[a.s][k];
}
template <int k> double& StelTime(const StoreAt& a) {
    return Sensors[a.n].StelTime[a.s][k];
}
// Here k counts from 1, as in the column name, so Stel_1 lands in stel[0] and Stel_4 in stel[3]; a
// k of 0 would fall before the array, which is why Current_Stel is given no report accessor.
template <int k> float& ReportStel(ReportRecord* const& r) {
    return r->stel[k - 1];
}
template <int k> double& ReportStelTime(ReportRecord* const& r) {
    return r->stelTime[k - 1];
}

// One column: its name and type once, the program's value and the report's.
struct StoreColumn {
    const char* column;
    DataType type;
    // Either a reference into the Sensors arrays, read and written in place, or a Key computed
    // from the record's position (shift, sensor number, shift times, name).
    decltype(StoreField::value) stored;
    std::optional<decltype(ReportField::value)> reported; // none: not shown
};

// Built once, on the first call, and shared by both field lists; the order of the entries is the
// column order of Store_Data.
const std::vector<StoreColumn>& StoreColumns() {
    using R = ReportRecord* const&;
    // The first five entries are the record's keys, wrapped in StoreField::Key; every later entry
    // is a live Sensors figure that a shift start reads back.
    static const std::vector<StoreColumn> columns = {
        {"Shift_No", dbInteger, StoreField::Key([](const StoreAt& a) { return Variant(a.s); }),
         [](R r) -> int16_t& { return r->shift; }},
        {"Start_Time", dbDate,
         StoreField::Key([](const StoreAt& a) { return Variant::Date(Shifts[a.s].StartTime); }),
         [](R r) -> double& { return r->start; }},
        {"Stop_Time", dbDate,
         StoreField::Key([](const StoreAt& a) { return Variant::Date(Shifts[a.s].StopTime); }),
         [](R r) -> double& { return r->stop; }},
        {kSensorNoColumn, dbInteger, StoreField::Key([](const StoreAt& a) { return Variant(a.n); }),
         [](R r) -> int16_t& { return r->sensorNo; }},
        {"Sensor_Name", dbText,
         StoreField::Key([](const StoreAt& a) { return Variant(CheckStringToSave(Sensors[a.n].Name)); }),
         [](R r) -> std::string& { return r->sensorName; }},
        {"Min", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Min[a.s]; },
         [](R r) -> float& { return r->min; }},
        {"Min_Time", dbDate, [](const StoreAt& a) -> double& { return Sensors[a.n].MinTime[a.s]; },
         [](R r) -> double& { return r->minTime; }},
        {"Max", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Max[a.s]; },
         [](R r) -> float& { return r->max; }},
        {"Max_Time", dbDate, [](const StoreAt& a) -> double& { return Sensors[a.n].MaxTime[a.s]; },
         [](R r) -> double& { return r->maxTime; }},
        {"8_Hr_Av", dbSingle, [](const StoreAt& a) -> float& { return Sensors[a.n].Av8Hr[a.s]; },
         [](R r) -> float& { return r->av8Hr; }},
        {"Current_Stel", dbSingle, &Stel<0>, std::nullopt},
        {"Stel_1", dbSingle, &Stel<1>, &ReportStel<1>},
        {"Stel_1_Time", dbDate, &StelTime<1>, &ReportStelTime<1>},
        {"Stel_2", dbSingle, &Stel<2>, &ReportStel<2>},
        {"Stel_2_Time", dbDate, &StelTime<2>, &ReportStelTime<2>},
        {"Stel_3", dbSingle, &Stel<3>, &ReportStel<3>},
        {"Stel_3_Time", dbDate, &StelTime<3>, &ReportStelTime<3>},
        {"Stel_4", dbSingle, &Stel<4>, &ReportStel<4>},
        {"Stel_4_Time", dbDate, &StelTime<4>, &ReportStelTime<4>},
    };
    return columns;
}

} // namespace

// Takes every column, shown or not, so the 19 columns here match the file table created with
// FieldDefsOf(StoreFields()).
const std::vector<StoreField>& StoreFields() {
    static const std::vector<StoreField> fields = [] {
        std::vector<StoreField> out;
        for (const StoreColumn& c : StoreColumns())
            out.push_back({c.column, c.type, c.stored});
        return out;
    }();
    return fields;
}

const std::vector<ReportField>& ReportFields() {
    static const std::vector<ReportField> fields = [] {
        std::vector<ReportField> out;
        for (const StoreColumn& c : StoreColumns())
            if (c.reported) out.push_back({c.column, c.type, *c.reported});
        return out;
    }();
    return fields;
}

} // namespace velmora
