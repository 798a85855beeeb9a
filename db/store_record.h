// One Store_Data record: its columns, described once, with where each value lives in the
// program (the sensor's figures of the shift: what the per-minute store writes and a shift
// start restores) and in the report's plain copy of the record. The store and the report
// both go through this table, so a column cannot be written one way and read another.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/record_fields.h"

namespace velmora {

// The standard figures of a record's sensor over its occurrence, from the file's minute
// history (see minute_history.h): the 8-hour TWA and the highest 15-minute rolling mean
// with the time its window is over.
struct StandardFigures {
    double twa = 0;
    double stel = 0;
    double stelEnd = 0; // date value
};

// One Store_Data record as the report shows it (Current_Stel is not shown).
struct ReportRecord {
    int16_t shift = 0;
    double start = 0, stop = 0; // date values; 0 = none
    int16_t sensorNo = 0;
    std::string sensorName;
    float min = 0, max = 0, av8Hr = 0;
    double minTime = 0, maxTime = 0;
    std::array<float, 4> stel{};      // Stel_1 .. Stel_4, highest first
    std::array<double, 4> stelTime{}; // Stel_1_Time .. Stel_4_Time
    // None when the file holds no minute of the sensor in the occurrence (a file from
    // before the minute history, or a sensor without readings): never a made-up zero.
    std::optional<StandardFigures> standard;
};

// The record of sensor n in shift s's occurrence.
struct StoreAt {
    int16_t s;
    int16_t n;
};
using StoreField = RecordField<StoreAt>;
// The report reads every column it shows, the keys too, into one ReportRecord.
using ReportField = RecordField<ReportRecord*>;

inline constexpr const char* kSensorNoColumn = "Sensor_No";

// The columns of Store_Data in their order: written by the per-minute store, read back
// (all but the keys) at a shift start.
const std::vector<StoreField>& StoreFields();
// The columns the report reads, in the same order (Current_Stel is not shown).
const std::vector<ReportField>& ReportFields();

} // namespace velmora
