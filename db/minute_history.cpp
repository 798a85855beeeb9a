#include "db/minute_history.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "db/dao/sql_plan.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kSensorColumn = "Sensor_No";
constexpr const char* kTimeColumn = "Minute_Time";
constexpr const char* kAverageColumn = "Minute_Avg";

// Keyed by the real minute first: a minute's rows go to the end of the file, so the
// per-minute store writes a few pages whatever the month holds, instead of one page per
// sensor. An occurrence of one sensor is then one range of the key (its minutes) filtered
// by sensor. No rowid: the key is the table, which keeps a row near 24 bytes (a report of
// a thousand sensors reads hundreds of thousands of them, and every page costs a decrypt).
// The local time is the real minute plus the offset, so it takes no column of its own.
// The column types are the ones the database seam gives Integer, Long and Single fields.
// Seal_No: the seal the row was written under (files of the first minute-history version
// get the column added by the seal code).
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS Minute_Utc (Sensor_No SMALLINT, Minute_Utc INTEGER, Utc_Offset SMALLINT, "
    "Minute_Avg SINGLE_BLOB, Samples SMALLINT, Seal_No INTEGER, PRIMARY KEY (Minute_Utc, Sensor_No)) WITHOUT ROWID";

std::string RealText(double value) {
    std::string out;
    sqlplan::AppendRealLiteral(out, value);
    return out;
}

// Every sensor's (or one sensor's) minutes of a real range: one range of the table's key.
std::string RealRangeQuery(int64_t first, int64_t last, int16_t sensor) {
    std::string sql = std::string("SELECT ") + kSensorColumn + ", Minute_Utc, " + kAverageColumn + " FROM " +
                      kMinuteTable + " WHERE Minute_Utc >= " + std::to_string(first) +
                      " AND Minute_Utc <= " + std::to_string(last);
    if (sensor > 0) sql += std::string(" AND ") + kSensorColumn + " = " + std::to_string(sensor);
    return sql + " ORDER BY Minute_Utc;";
}

// The rows of the table from before, keyed by local minute starts. Its bounds lie half a
// minute outside the local minutes, so a stored minute start is never lost to the last bit
// of its fraction, and three hours wider still, so that every local time a real minute of
// the range can show is asked for (the rows are sorted out by their real minute after).
std::string LocalRangeQuery(double from, double to, int16_t sensor, const char* more = "") {
    const double margin = 0.5 / 1440.0 + 3.0 / 24;
    std::string sql = std::string("SELECT ") + kSensorColumn + ", " + kTimeColumn + ", " + kAverageColumn +
                      more + " FROM " + kLocalMinuteTable + " WHERE " + kTimeColumn +
                      " >= " + RealText(from - margin) + " AND " + kTimeColumn + " < " +
                      RealText(to + margin);
    if (sensor > 0) sql += std::string(" AND ") + kSensorColumn + " = " + std::to_string(sensor);
    return sql + " ORDER BY " + kTimeColumn + ";";
}

// MinuteNumber of a stored local minute start. The rows hold whole minutes, written as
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

// The real minute of a local minute of the table from before: the later pass of a repeated
// hour, whose average replaced the earlier one's there. The rows come in local order, so
// one conversion serves all sensors of a minute.
class LocalToReal {
  public:
    int64_t operator()(int64_t localMinute) {
        if (localMinute != local_) {
            local_ = localMinute;
            real_ = RealMinute(UtcOfLocal(MinuteDate(localMinute), true));
        }
        return real_;
    }

  private:
    int64_t local_ = INT64_MIN;
    int64_t real_ = 0;
};

bool HasTable(const Database& db, const char* table) {
    try {
        db.TableDefs()[table];
        return true;
    } catch (const VbError& e) {
        if (e.Number() != kErrItemNotFound) throw;
        return false;
    }
}

struct SensorMinute {
    int64_t minute;
    float average;
    int16_t sensor;
};

// Every row of the range from both tables, the old table's first, so that of two rows of
// one minute the new one comes later and counts. `anyTable` says whether either exists.
std::vector<SensorMinute> ReadRange(const Database& db, int64_t first, int64_t last, int16_t sensor,
                                    bool& anyTable, bool& mixed) {
    std::vector<SensorMinute> rows;
    const bool local = HasTable(db, kLocalMinuteTable);
    const bool real = HasTable(db, kMinuteTable);
    anyTable = local || real;
    mixed = false;
    if (local) {
        LocalToReal toReal;
        const double from = LocalDateAt(RealMinuteStart(first));
        const double to = LocalDateAt(RealMinuteStart(last));
        db.ForEachRow(LocalRangeQuery(std::min(from, to), std::max(from, to), sensor), [&](const RowValues& row) {
            const double n = row.Number(0);
            if (!(n >= 1 && n <= INT16_MAX)) return;
            const int64_t m = toReal(StoredMinute(row.Number(1)));
            if (m < first || m > last) return;
            rows.push_back({m, static_cast<float>(row.Number(2)), static_cast<int16_t>(n)});
        });
        mixed = !rows.empty();
    }
    if (real) {
        const size_t before = rows.size();
        db.ForEachRow(RealRangeQuery(first, last, sensor), [&](const RowValues& row) {
            const double n = row.Number(0);
            if (!(n >= 1 && n <= INT16_MAX)) return;
            rows.push_back({static_cast<int64_t>(row.Number(1)), static_cast<float>(row.Number(2)),
                            static_cast<int16_t>(n)});
        });
        mixed = mixed && rows.size() > before;
    }
    return rows;
}

} // namespace

int64_t FirstRealMinute(double startTime) {
    return RealMinute(UtcOfLocal(startTime, false));
}

int64_t LastRealMinute(double stopTime) {
    return RealMinute(UtcOfLocal(stopTime, true));
}

std::vector<MinuteHistoryRow> MinuteHistoryRows(const char* proc) {
    std::vector<MinuteHistoryRow> rows;
    // The sequence runs at the first scan of a new minute: what it processed is the minute
    // the scan cycle says it closed, else the real minute before the clock's.
    int64_t start = MinuteSampledUtc;
    if (!(start > 0) && !Step(proc, [&] { start = RealMinuteStart(RealMinute(ReadClock().utc) - 1); })) return rows;
    MinuteHistoryRow minute;
    if (!Step(proc, [&] {
            minute.minute = RealMinute(start);
            minute.utcOffset = static_cast<int16_t>(UtcOffsetAt(start));
        }))
        return rows;
    const int16_t last = MaxSensorNumber;
    rows.reserve(static_cast<size_t>(std::max<int16_t>(last, 0)));
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        const SensorRec* rec = nullptr;
        if (!Step(proc, [&] { rec = &Sensors[n]; })) continue;
        // No reading in the minute, no row: a gap is never stored as a zero.
        if (rec->Enabled != 1 || !(rec->SampleCount > 0) || !std::isfinite(rec->MinuteAvg)) continue;
        MinuteHistoryRow& row = rows.emplace_back(minute);
        row.sensor = n;
        row.average = rec->MinuteAvg;
        row.samples = static_cast<int16_t>(std::min(rec->SampleCount, 32767.0f));
        if (n == INT16_MAX) break;
    }
    return rows;
}

void WriteMinuteHistory(Database& db, const std::vector<MinuteHistoryRow>& rows, int64_t sealNo) {
    if (rows.empty()) return;
    // The rows go with the minute's records: a file the records could not go to (it has
    // no record table) takes none either, and is left as it is; the rows wait for one that can.
    if (!HasTable(db, kStoreTable))
        throw VbError(3078, std::string("Cannot find the input table or query '") + kStoreTable + "'.");
    db.Execute(kCreateTable);
    // One statement bound row by row: the values go to the file as they are, bit for bit
    // (no text to write and parse again), which is also what the seal of the minute counts
    // on. A value no minute can have (not finite) fails the write, as it always did. A
    // minute stored again (the clock set back) replaces its earlier row.
    for (const MinuteHistoryRow& r : rows)
        if (!std::isfinite(r.average))
            throw VbError(3075, "The minute average of sensor " + std::to_string(r.sensor) + " is not a number.");
    const std::string insert = std::string("INSERT OR REPLACE INTO ") + kMinuteTable +
                               " (Sensor_No, Minute_Utc, Utc_Offset, Minute_Avg, Samples" +
                               (sealNo != 0 ? ", Seal_No)" : ")");
    db.ExecuteRows(insert, sealNo != 0 ? "(?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)", rows.size(),
                   [&](size_t i, RowBinder& b) {
        const MinuteHistoryRow& r = rows[i];
        b.Integer(1, r.sensor);
        b.Integer(2, r.minute);
        b.Integer(3, r.utcOffset);
        b.Real(4, static_cast<double>(r.average));
        b.Integer(5, r.samples);
        if (sealNo != 0) b.Integer(6, sealNo);
    });
}

void StoreMinuteHistory(const char* proc, Database& db) {
    if (!db) return;
    const std::vector<MinuteHistoryRow> rows = MinuteHistoryRows(proc);
    Step(proc, [&] { WriteMinuteHistory(db, rows); });
}

double LocalMinuteDate(const MinuteHistoryRow& row) {
    return MinuteDate(row.minute + row.utcOffset);
}

namespace {
int16_t SamplesOf(const Variant& v) {
    return v.IsNumeric() ? static_cast<int16_t>(std::clamp(v.Number(), 0.0, 32767.0)) : int16_t{0};
}
} // namespace

void ReadMinuteRows(const Database& db, int64_t first, int64_t last, std::vector<MinuteHistoryRow>& rows) {
    if (last < first) return;
    const size_t from = rows.size();
    // Minute then sensor order, one row per real minute and sensor, the later read kept:
    // also what was read before a failure, as the caller may hold and write it.
    const auto settle = [&] {
        const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(from);
        std::stable_sort(begin, rows.end(), [](const MinuteHistoryRow& x, const MinuteHistoryRow& y) {
            return x.minute != y.minute ? x.minute < y.minute : x.sensor < y.sensor;
        });
        auto out = begin;
        for (auto it = begin; it != rows.end(); ++it) {
            if (out != begin && (out - 1)->minute == it->minute && (out - 1)->sensor == it->sensor)
                *(out - 1) = *it;
            else
                *out++ = *it;
        }
        rows.erase(out, rows.end());
    };
    try {
        // The table from before first, so that of two rows of one real minute and sensor the
        // new table's comes later and is the one kept, as every reader counts it.
        if (HasTable(db, kLocalMinuteTable)) {
            LocalToReal toReal;
            const double a = LocalDateAt(RealMinuteStart(first));
            const double b = LocalDateAt(RealMinuteStart(last));
            db.ForEachRow(LocalRangeQuery(std::min(a, b), std::max(a, b), 0, ", Samples"),
                          [&](const RowValues& row) {
                              const double n = row.Number(0);
                              if (!(n >= 1 && n <= INT16_MAX)) return;
                              MinuteHistoryRow r;
                              r.minute = toReal(StoredMinute(row.Number(1)));
                              if (r.minute < first || r.minute > last) return;
                              r.utcOffset = static_cast<int16_t>(UtcOffsetAt(RealMinuteStart(r.minute)));
                              r.average = static_cast<float>(row.Number(2));
                              r.sensor = static_cast<int16_t>(n);
                              r.samples = SamplesOf(row.Value(3));
                              rows.push_back(r);
                          });
        }
        if (HasTable(db, kMinuteTable)) {
            const std::string sql =
                std::string("SELECT Sensor_No, Minute_Utc, Minute_Avg, Samples, Utc_Offset FROM ") +
                kMinuteTable + " WHERE Minute_Utc >= " + std::to_string(first) +
                " AND Minute_Utc <= " + std::to_string(last) + " ORDER BY Minute_Utc, Sensor_No;";
            db.ForEachRow(sql, [&](const RowValues& row) {
                const double n = row.Number(0);
                if (!(n >= 1 && n <= INT16_MAX)) return;
                MinuteHistoryRow r;
                r.minute = static_cast<int64_t>(row.Number(1));
                r.average = static_cast<float>(row.Number(2));
                r.sensor = static_cast<int16_t>(n);
                r.samples = SamplesOf(row.Value(3));
                const Variant offset = row.Value(4);
                r.utcOffset = offset.IsNumeric()
                                  ? static_cast<int16_t>(offset.Number())
                                  : static_cast<int16_t>(UtcOffsetAt(RealMinuteStart(r.minute)));
                rows.push_back(r);
            });
        }
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void ReadMinuteRows(const Database& db, double startTime, double stopTime,
                    std::vector<MinuteHistoryRow>& rows) {
    ReadMinuteRows(db, FirstRealMinute(startTime), LastRealMinute(stopTime), rows);
}

std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double fileDate, int64_t first, int64_t last) {
    std::vector<MinuteValue> values;
    // Opened as the store opens it: a store cut short by a crash left its journal
    // behind, and only an open that may write can roll it back before reading.
    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(fileDate), false, false, kStoreConnect);
    last = std::min(last, first + kMaxExposureMinutes - 1);
    if (last >= first) {
        bool anyTable = false, mixed = false;
        const std::vector<SensorMinute> rows = ReadRange(db, first, last, sensor, anyTable, mixed);
        values.reserve(rows.size());
        for (const SensorMinute& r : rows)
            values.push_back({r.minute, r.average});
        if (mixed)
            std::stable_sort(values.begin(), values.end(),
                             [](const MinuteValue& a, const MinuteValue& b) { return a.minute < b.minute; });
    }
    db.Close();
    return values;
}

std::vector<MinuteValue> LoadMinuteHistory(int16_t sensor, double startTime, double stopTime) {
    return LoadMinuteHistory(sensor, startTime, FirstRealMinute(startTime), LastRealMinute(stopTime));
}

const std::vector<MinuteValue>& MinuteRange::Of(int16_t sensor) const {
    static const std::vector<MinuteValue> none;
    return sensor > 0 && static_cast<size_t>(sensor) < bySensor.size() ? bySensor[static_cast<size_t>(sensor)]
                                                                       : none;
}

MinuteRange LoadMinuteRange(const Database& db, int64_t first, int64_t last) {
    MinuteRange range;
    // Never more than the longest range the figures are computed over.
    last = std::min(last, first + kMaxExposureMinutes - 1);
    if (last < first) {
        range.hasTable = HasTable(db, kMinuteTable) || HasTable(db, kLocalMinuteTable);
        return range;
    }
    // A thousand sensors' occurrence is hundreds of thousands of rows, one minute of every
    // sensor after the other: they are kept as they come, in one array, and sorted out by
    // sensor afterwards, which costs less than filling a thousand arrays in turn during the scan.
    bool mixed = false;
    const std::vector<SensorMinute> rows = ReadRange(db, first, last, 0, range.hasTable, mixed);
    std::vector<uint32_t> count;
    for (const SensorMinute& r : rows) {
        const auto n = static_cast<size_t>(r.sensor);
        if (n >= count.size()) count.resize(n + 1);
        ++count[n];
        range.lastMinute = std::max(range.lastMinute, r.minute);
    }
    range.bySensor.resize(count.size());
    for (size_t n = 0; n < count.size(); ++n)
        range.bySensor[n].reserve(count[n]);
    for (const SensorMinute& r : rows)
        range.bySensor[static_cast<size_t>(r.sensor)].push_back({r.minute, r.average});
    if (mixed)
        for (std::vector<MinuteValue>& v : range.bySensor)
            std::stable_sort(v.begin(), v.end(),
                             [](const MinuteValue& a, const MinuteValue& b) { return a.minute < b.minute; });
    return range;
}

MinuteRange LoadMinuteRange(const Database& db, double startTime, double stopTime) {
    return LoadMinuteRange(db, FirstRealMinute(startTime), LastRealMinute(stopTime));
}

ExposureFigures OccurrenceExposure(int16_t sensor, double startTime, double stopTime, double until) {
    std::vector<MinuteValue> values;
    Step("OccurrenceExposure", [&] { values = LoadMinuteHistory(sensor, startTime, stopTime); });
    return ComputeExposure(values, FirstRealMinute(startTime),
                           std::min(LastRealMinute(until), LastRealMinute(stopTime)));
}

} // namespace velmora
