#include "db/minute_history.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "db/store.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kSensorColumn = "Sensor_No";
constexpr const char* kTimeColumn = "Minute_Time";
constexpr const char* kAverageColumn = "Minute_Avg";
constexpr const char* kSamplesColumn = "Samples";

// Keyed by time first: a minute's rows go to the end of the file, so the per-minute store
// writes a few pages whatever the month holds, instead of one page per sensor. An
// occurrence of one sensor is then one range of the key (its minutes) filtered by sensor.
// No rowid: the key is the table, which keeps a row near 32 bytes. The column types are
// the ones the database seam gives Integer, Date and Single fields.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS Minute_Data (Sensor_No SMALLINT, Minute_Time DATE_BLOB, "
    "Minute_Avg SINGLE_BLOB, Samples SMALLINT, PRIMARY KEY (Minute_Time, Sensor_No)) WITHOUT ROWID";

// A REAL in SQL text that reads back as the same double (the shortest such text, and
// never an integer literal, so the column keeps a REAL like every Single and Date the
// seam writes).
void AppendReal(std::string& sql, double value) {
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    const std::string_view written(text, ec == std::errc() ? static_cast<size_t>(end - text) : 0);
    sql += written;
    if (written.find_first_of(".e") == std::string_view::npos) sql += ".0";
}

std::string RealText(double value) {
    std::string out;
    AppendReal(out, value);
    return out;
}

// Bounds half a minute outside the first and last minute, so a stored minute start is
// never lost to the last bit of its fraction.
std::string OccurrenceQuery(int16_t sensor, int64_t first, int64_t last) {
    const double half = 0.5 / 1440.0;
    return std::string("SELECT ") + kTimeColumn + ", " + kAverageColumn + " FROM " + kMinuteTable +
           " WHERE " + kSensorColumn + " = " + std::to_string(sensor) + " AND " + kTimeColumn +
           " >= " + RealText(MinuteDate(first) - half) + " AND " + kTimeColumn + " < " +
           RealText(MinuteDate(last) + half) + " ORDER BY " + kTimeColumn + ";";
}

// Every sensor's minutes of the range: one range of the table's key.
std::string RangeQuery(int64_t first, int64_t last) {
    const double half = 0.5 / 1440.0;
    return std::string("SELECT ") + kSensorColumn + ", " + kTimeColumn + ", " + kAverageColumn + " FROM " +
           kMinuteTable + " WHERE " + kTimeColumn + " >= " + RealText(MinuteDate(first) - half) + " AND " +
           kTimeColumn + " < " + RealText(MinuteDate(last) + half) + " ORDER BY " + kTimeColumn + ";";
}

// MinuteNumber of a stored minute start. The rows hold whole minutes, written as
// minute / 1440 and read back as that same double, so such a value is recognised by
// turning the minute back into a date instead of rounding through the seconds; anything
// else (a row written by hand, a date before the origin, whose time counts forwards)
// takes the full rounding.
int64_t StoredMinute(double date) {
    if (date >= 0 && date < 1e7) {
        const double minute = std::nearbyint(date * 1440.0);
        if (MinuteDate(static_cast<int64_t>(minute)) == date) return static_cast<int64_t>(minute);
    }
    return MinuteNumber(date);
}

bool HasTable(const Database& db, const char* table) {
    try {
        db.TableDefs()[table];
        return true;
    } catch (const VbError& e) {
        if (e.Number() != kErrItemNotFound) throw;
        return false;
    }
}

} // namespace

std::vector<MinuteRow> MinuteRows(const char* proc) {
    std::vector<MinuteRow> rows;
    // The sequence runs at the first scan of a new minute: what it processed is the minute
    // the scan cycle says it closed, else the minute before the clock's.
    double minute = MinuteSampled;
    if (!(minute > 0) && !Step(proc, [&] { minute = MinuteDate(MinuteNumber(Now()) - 1); })) return rows;
    rows.reserve(static_cast<size_t>(std::max<int16_t>(MaxSensorNumber, 0)));
    const int16_t last = MaxSensorNumber;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        const SensorRec* rec = nullptr;
        if (!Step(proc, [&] { rec = &Sensors[n]; })) continue;
        // No reading in the minute, no row: a gap is never stored as a zero.
        if (rec->Enabled != 1 || !(rec->SampleCount > 0) || !std::isfinite(rec->MinuteAvg)) continue;
        rows.push_back(
            {minute, rec->MinuteAvg, n, static_cast<int16_t>(std::min(rec->SampleCount, 32767.0f))});
        if (n == INT16_MAX) break;
    }
    return rows;
}

void WriteMinuteRows(Database& db, const std::vector<MinuteRow>& rows) {
    if (rows.empty()) return;
    if (!HasTable(db, kStoreTable))
        throw VbError(3078, std::string("Cannot find the input table or query '") + kStoreTable + "'.");
    db.Execute(kCreateTable);
    // A few thousand rows per statement: a thousand sensors' minute costs one parse, and a
    // day of minutes held back is not one text of tens of megabytes.
    constexpr size_t kRowsPerStatement = 4096;
    const std::string head = std::string("INSERT OR REPLACE INTO ") + kMinuteTable + " (" + kSensorColumn +
                             ", " + kTimeColumn + ", " + kAverageColumn + ", " + kSamplesColumn + ") VALUES ";
    std::string sql;
    for (size_t i = 0; i < rows.size();) {
        const size_t end = std::min(rows.size(), i + kRowsPerStatement);
        sql = head;
        sql.reserve(head.size() + 48 * (end - i));
        double lastMinute = -1;
        std::string minuteText;
        for (size_t k = i; k < end; ++k) {
            const MinuteRow& r = rows[k];
            if (r.minute != lastMinute) {
                minuteText = RealText(r.minute);
                lastMinute = r.minute;
            }
            sql += k == i ? "(" : ",(";
            sql += std::to_string(r.sensor);
            sql += ',';
            sql += minuteText;
            sql += ',';
            AppendReal(sql, static_cast<double>(r.average));
            sql += ',';
            sql += std::to_string(r.samples);
            sql += ')';
        }
        db.Execute(sql);
        i = end;
    }
}

namespace {
int16_t SamplesOf(const Variant& v) {
    return v.IsNumeric() ? static_cast<int16_t>(std::clamp(v.Number(), 0.0, 32767.0)) : int16_t{0};
}
} // namespace

void ReadMinuteRows(const Database& db, double startTime, double stopTime, std::vector<MinuteRow>& rows) {
    if (!HasTable(db, kMinuteTable)) return;
    const int64_t first = MinuteNumber(startTime);
    const int64_t last = MinuteNumber(stopTime);
    if (last < first) return;
    const std::string sql = std::string("SELECT ") + kSensorColumn + ", " + kTimeColumn + ", " +
                            kAverageColumn + ", " + kSamplesColumn + " FROM " + kMinuteTable + " WHERE " +
                            kTimeColumn + " >= " + RealText(MinuteDate(first) - 0.5 / 1440.0) + " AND " +
                            kTimeColumn + " < " + RealText(MinuteDate(last) + 0.5 / 1440.0) + " ORDER BY " +
                            kTimeColumn + ";";
    db.ForEachRow(sql, [&](const RowValues& row) {
        const double sensor = row.Number(0);
        if (!(sensor >= 1 && sensor <= INT16_MAX)) return;
        rows.push_back({MinuteDate(StoredMinute(row.Number(1))), static_cast<float>(row.Number(2)),
                        static_cast<int16_t>(sensor), SamplesOf(row.Value(3))});
    });
}

void StoreMinuteHistory(const char* proc, Database& db) {
    if (!db) return;
    const std::vector<MinuteRow> rows = MinuteRows(proc);
    Step(proc, [&] { WriteMinuteRows(db, rows); });
}

std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double startTime, double stopTime) {
    std::vector<MinuteValue> values;
    const int64_t first = MinuteNumber(startTime);
    const int64_t last = MinuteNumber(stopTime);
    // Opened as the store opens it: a store cut short by a crash left its journal
    // behind, and only an open that may write can roll it back before reading.
    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(startTime), false, false, kStoreConnect);
    // A file from before the minute history has no such table: no minutes.
    const bool hasTable = HasTable(db, kMinuteTable);
    if (hasTable) {
        values.reserve(static_cast<size_t>(std::clamp<int64_t>(last - first + 1, 0, kMaxExposureMinutes)));
        db.ForEachRow(OccurrenceQuery(sensor, first, last), [&](const RowValues& row) {
            values.push_back({StoredMinute(row.Number(0)), static_cast<float>(row.Number(1))});
        });
    }
    db.Close();
    return values;
}

const std::vector<MinuteValue>& MinuteRange::Of(int16_t sensor) const {
    static const std::vector<MinuteValue> none;
    return sensor > 0 && static_cast<size_t>(sensor) < bySensor.size() ? bySensor[static_cast<size_t>(sensor)]
                                                                       : none;
}

MinuteRange LoadMinuteRange(const Database& db, double startTime, double stopTime) {
    MinuteRange range;
    range.hasTable = HasTable(db, kMinuteTable);
    if (!range.hasTable) return range;
    const int64_t first = MinuteNumber(startTime);
    // Never more than the longest range the figures are computed over.
    const int64_t last = std::min(MinuteNumber(stopTime), first + kMaxExposureMinutes - 1);
    if (last < first) return range;
    // A thousand sensors' occurrence is hundreds of thousands of rows, one minute of every
    // sensor after the other: they are kept as they come, in one array, and sorted out by
    // sensor afterwards, which costs less than filling a thousand arrays in turn during the scan.
    struct Row {
        int64_t minute;
        float average;
        int16_t sensor;
    };
    std::vector<Row> rows;
    db.ForEachRow(RangeQuery(first, last), [&](const RowValues& row) {
        const double sensor = row.Number(0);
        if (!(sensor >= 1 && sensor <= INT16_MAX)) return;
        rows.push_back(
            {StoredMinute(row.Number(1)), static_cast<float>(row.Number(2)), static_cast<int16_t>(sensor)});
    });
    std::vector<uint32_t> count;
    for (const Row& r : rows) {
        const auto n = static_cast<size_t>(r.sensor);
        if (n >= count.size()) count.resize(n + 1);
        ++count[n];
        range.lastMinute = std::max(range.lastMinute, r.minute);
    }
    range.bySensor.resize(count.size());
    for (size_t n = 0; n < count.size(); ++n)
        range.bySensor[n].reserve(count[n]);
    for (const Row& r : rows)
        range.bySensor[static_cast<size_t>(r.sensor)].push_back({r.minute, r.average});
    return range;
}

ExposureFigures OccurrenceExposure(int16_t sensor, double startTime, double stopTime, double until) {
    std::vector<MinuteValue> values;
    Step("OccurrenceExposure", [&] { values = LoadMinuteHistory(sensor, startTime, stopTime); });
    return ComputeExposure(values, MinuteNumber(startTime),
                           std::min(MinuteNumber(until), MinuteNumber(stopTime)));
}

} // namespace velmora
