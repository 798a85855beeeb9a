// The minute history of the monthly store files: one row per enabled sensor and real
// minute (its average, how many readings made it), written once a minute through the same
// open of the month file as the records of the running occurrences, so both are committed
// together or not at all.
//
// A row is keyed by the real minute (minutes since 1899-12-30 00:00 UTC), so the hour the
// clocks go back keeps both passes: each row also holds the offset from UTC then, so a
// reader can show the minute's local time (the real minute plus the offset). Files written before kept the
// rows in table Minute_Data keyed by the local minute (the second pass of a repeated hour
// had replaced the first there); that table is never rewritten, new rows go to the new
// table beside it, and readers take both (a local minute of the old table counts as its
// later real instant, the pass whose average it holds).
//
// The rows belong to the sensor, not to a shift: two running occurrences stored in the
// same file share one row per minute, and an occurrence's minutes are the rows of its
// sensor from its start minute to its stop minute, found as one range of the table's key
// (Minute_Utc, Sensor_No). A night shift's minutes after the month's end
// stay in the file of the month it started in, like its record.
#pragma once

#include <cstdint>
#include <vector>

#include "db/dao/dao.h"
#include "engine/exposure.h"

namespace velmora {

inline constexpr const char* kMinuteTable = "Minute_Utc";       // the rows written
inline constexpr const char* kLocalMinuteTable = "Minute_Data"; // files from before: read only

// One row of the minute history. Plain values, so the rows of the minutes a store could
// not take can be held in memory until it can (see store.cpp); laid out to 24 bytes, the
// least a row with a 64-bit minute takes, as a day of a thousand sensors may be held.
struct MinuteHistoryRow {
    int64_t minute = 0; // the real minute (RealMinute)
    float average = 0;
    int16_t sensor = 0;
    int16_t utcOffset = 0; // minutes east of UTC at that minute: its local time is minute + utcOffset
    int16_t samples = 0;
};

// The local date value of a row's minute start, for texts.
double LocalMinuteDate(const MinuteHistoryRow& row);

// The rows of the minute just ended (the scan cycle's closed minute, else the real minute
// before the clock's), in sensor order. A sensor that is not enabled, or that had no
// reading in the minute, gets no row. The average is the one the minute's calculations
// used. Failures are reported under `proc`.
std::vector<MinuteHistoryRow> MinuteHistoryRows(const char* proc);
// Adds the rows, in their order, to the open month file (creating the table in a file
// that has none); a row of a real minute already stored replaces it, and only it. A file
// without the record table takes none (3078): the rows go with the records. Raises on
// failure, so the store can hold the rows for a later minute. `sealNo` (not 0): the seal
// the rows are written under (see seal.h).
void WriteMinuteHistory(Database& db, const std::vector<MinuteHistoryRow>& rows, int64_t sealNo = 0);
// Both: the minute just ended into the open month file, failures reported under `proc`.
void StoreMinuteHistory(const char* proc, Database& db);

// The stored rows of every sensor over the real minutes first..last, from both tables (a
// row of the table from before counts as the later real instant of its local minute, and a
// row of the new table for the same real minute and sensor is taken over it), in minute
// then sensor order, appended to `rows`. Raises on failure; `rows` then keeps what was read
// before it.
void ReadMinuteRows(const Database& db, int64_t first, int64_t last, std::vector<MinuteHistoryRow>& rows);
// The same from the first real minute of `startTime` to the last of `stopTime`.
void ReadMinuteRows(const Database& db, double startTime, double stopTime,
                    std::vector<MinuteHistoryRow>& rows);

// The real minutes of an occurrence given by its local start and stop: from the first
// time the clock showed its start to the last time it showed its stop.
int64_t FirstRealMinute(double startTime);
int64_t LastRealMinute(double stopTime);

// The stored minutes of `sensor` from the minute of `startTime` to the minute of
// `stopTime`, read from the month file of `startTime`; in minute order. Minutes are real
// minutes.
std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double startTime, double stopTime);
// The same over the real minutes first..last, from the month file of `fileDate`.
std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double fileDate, int64_t first, int64_t last);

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
MinuteRange LoadMinuteRange(const Database& db, int64_t first, int64_t last);

// The figures of `sensor` over the occurrence startTime..stopTime, counted up to the minute
// of `until` (the stop time for a finished occurrence, the last minute stored for a running
// one; in the repeated hour, its second pass). Failures are reported under "OccurrenceExposure" and give what
// was read.
ExposureFigures OccurrenceExposure(int16_t sensor, double startTime, double stopTime, double until);

} // namespace velmora
