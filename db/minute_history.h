// The minute history of the monthly store files: table Minute_Data, one row per enabled
// sensor and minute (the minute's start, its average, how many readings made it), written
// once a minute through the same open of the month file as the records of the running
// occurrences, so both are committed together or not at all.
//
// The rows belong to the sensor, not to a shift: two running occurrences stored in the
// same file share one row per minute, and an occurrence's minutes are the rows of its
// sensor from its start minute to its stop minute, found as one range of the table's key
// (Minute_Time, Sensor_No). A night shift's minutes after the month's end
// stay in the file of the month it started in, like its record.
#pragma once

#include <cstdint>
#include <vector>

#include "db/dao.h"
#include "engine/exposure.h"

namespace velmora {

inline constexpr const char* kMinuteTable = "Minute_Data";

// One row of the minute history as the store writes it. Plain values, so the rows of the
// minutes a store could not take can be held in memory until it can (see store.cpp).
struct MinuteRow {
    double minute = 0; // date value of the minute's start
    float average = 0;
    int16_t sensor = 0;
    int16_t samples = 0;
};

// The rows of the minute just ended, in sensor order. A sensor that is not enabled, or
// that had no reading in the minute, gets no row. The average is the one the minute's
// calculations used. Failures are reported under `proc`.
std::vector<MinuteRow> MinuteRows(const char* proc);

// Adds the rows, in their order, to the open month file (creating the table and its index
// in a file that has none); a row of a minute already stored replaces it. A file without
// the record table takes none (3078): the rows go with the records. Raises on failure.
void WriteMinuteRows(Database& db, const std::vector<MinuteRow>& rows);

// The stored rows of every sensor from the minute of `startTime` to the minute of
// `stopTime`, in minute order, appended to `rows`; on a failure (raised) `rows` keeps what
// was read before it.
void ReadMinuteRows(const Database& db, double startTime, double stopTime, std::vector<MinuteRow>& rows);

// MinuteRows and WriteMinuteRows in one, failures reported under `proc`.
void StoreMinuteHistory(const char* proc, Database& db);

// The stored minutes of `sensor` from the minute of `startTime` to the minute of
// `stopTime`, read from the month file of `startTime`; in minute order.
std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double startTime, double stopTime);

// The stored minutes of every sensor in one open store file, from the minute of
// `startTime` to the minute of `stopTime`, read in one pass (a report of a thousand
// sensors reads its occurrence once, not once per sensor).
struct MinuteRange {
    bool hasTable = false;  // false: a file from before the minute history
    int64_t lastMinute = 0; // the latest minute stored in the range, of any sensor
    // Index: the sensor number; each sensor's minutes in minute order.
    std::vector<std::vector<MinuteValue>> bySensor;
    // The minutes of `sensor`; empty when it has none in the range.
    const std::vector<MinuteValue>& Of(int16_t sensor) const;
};
MinuteRange LoadMinuteRange(const Database& db, double startTime, double stopTime);

// The figures of `sensor` over the occurrence startTime..stopTime, counted up to the minute
// of `until` (the stop time for a finished occurrence, the last minute stored for a running
// one). Failures are reported under "OccurrenceExposure" and give what was read.
ExposureFigures OccurrenceExposure(int16_t sensor, double startTime, double stopTime, double until);

} // namespace velmora
