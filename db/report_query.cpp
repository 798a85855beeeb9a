#include "db/report_query.h"

#include <algorithm>
#include <utility>

#include "db/dao/dao.h"
#include "db/failure_watch.h"
#include "db/minute_history.h"
#include "db/seal.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {
// Whether a record's occurrence can be looked up in the minute history at all.
bool HasOccurrence(const ReportRecord& r) {
    return r.start > 0 && r.stop >= r.start;
}

// The real minutes of a record's occurrence. The records of one report share their start
// and stop, so the last conversion is kept.
struct RealRange {
    int64_t first = 0, last = 0;
};
class OccurrenceMinutes {
  public:
    RealRange operator()(const ReportRecord& r) {
        if (r.start != start_) {
            start_ = r.start;
            range_.first = FirstRealMinute(r.start);
        }
        if (r.stop != stop_) {
            stop_ = r.stop;
            range_.last = LastRealMinute(r.stop);
        }
        return range_;
    }

  private:
    double start_ = -1e300, stop_ = -1e300;
    RealRange range_;
};

// The standard figures of every record, from one read of the minutes the records' occurrences
// cover. A running occurrence counts up to the last minute the file holds. The minutes are
// real ones, so an occurrence across the hour the clocks go back counts both passes.
void AddStandardFigures(const Database& db, std::vector<ReportRecord>& records, const char* proc) {
    int64_t from = 0, to = 0;
    bool any = false;
    OccurrenceMinutes minutesOf;
    for (const ReportRecord& r : records) {
        if (!HasOccurrence(r)) continue;
        RealRange m;
        if (!Step(proc, [&] { m = minutesOf(r); })) continue;
        from = any ? std::min(from, m.first) : m.first;
        to = any ? std::max(to, m.last) : m.last;
        any = true;
    }
    if (!any) return;
    MinuteRange minutes;
    if (!Step(proc, [&] { minutes = LoadMinuteRange(db, from, to); }) || !minutes.hasTable) return;
    for (ReportRecord& r : records) {
        if (!HasOccurrence(r)) continue;
        Step(proc, [&] {
            const RealRange m = minutesOf(r);
            const ExposureFigures f =
                ComputeExposure(minutes.Of(r.sensorNo), m.first, std::min(m.last, minutes.lastMinute));
            if (f.minutes > 0) r.standard = StandardFigures{f.twa, f.stel, f.stelEnd};
        });
    }
}

// The seal of each occurrence among the records, through the report's own open. A report
// holds one occurrence, or a few when a shift started twice on the day: the records of one
// come together, so only a change of start (or shift) starts another look-up.
void AddSeals(const Database& db, ReportQuery& query, const char* proc) {
    for (const ReportRecord& r : query.records) {
        const bool known = std::any_of(query.seals.begin(), query.seals.end(), [&](const OccurrenceSeal& o) {
            return o.shift == r.shift && o.start == r.start;
        });
        if (known) continue;
        OccurrenceSeal& o = query.seals.emplace_back();
        o.shift = r.shift;
        o.start = r.start;
        const bool read = Step(proc, [&] {
            try {
                o.seal = SealOfOccurrence(db, r.shift, r.start);
            } catch (...) {
                o.why = CurrentError().Description();
                throw;
            }
        });
        if (!read) continue;
        o.status = o.seal.no > 0 ? SealStatus::Sealed : SealStatus::Unsealed;
    }
}

} // namespace

std::string GetReportCriteria(int16_t shift, double date) {
    std::string sql;
    Step("GetReportCriteria", [&] {
        const DateParts d = SplitDate(date);
        sql = std::string("SELECT * ") + "FROM " + kStoreTable + " " +
              "WHERE (Year(Start_Time) = " + std::to_string(d.year) + " " +
              "AND Month(Start_Time) = " + std::to_string(d.month) + " " +
              "AND Day(Start_Time) = " + std::to_string(d.day) + " " +
              "AND Shift_No = " + std::to_string(shift) + ");";
    });
    return sql;
}

std::string ReportFileName(double date) {
    return "VL" + FormatDate(date, "yyyy_mm") + ".mdb";
}

ReportQuery ReadReportRecords(const std::string& file, int16_t shift, double date, const char* proc) {
    ReportQuery result;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    if (!Step(proc, [&] { db = ws.OpenDatabase(file, false, false, kStoreConnect); })) return result;
    EnsureStoreIndex(db); // a month file made before the index gets it at its first report
    FailureWatch failures;
    const auto done = [&] {
        if (failures.damage) {
            result.status = ReportStatus::Damaged;
            result.records.clear();
        }
        return std::move(result);
    };
    Recordset rs;
    if (!Step(proc, [&] { rs = db.OpenRecordset(GetReportCriteria(shift, date)); })) {
        Step(proc, [&] { db.Close(); });
        return done();
    }
    int32_t count = 0;
    if (!Step(proc, [&] { count = rs.RecordCount(); })) {
        Step(proc, [&] { rs.Close(); });
        Step(proc, [&] { db.Close(); });
        return done();
    }
    result.status = count == 0 ? ReportStatus::NoRecords : ReportStatus::Records;
    if (count != 0) {
        result.records.reserve(static_cast<size_t>(count));
        Step(proc, [&] { rs.MoveFirst(); });
        for (;;) {
            bool atEnd = true;
            if (!Step(proc, [&] { atEnd = rs.Eof(); }) || atEnd) break;
            ReportRecord& r = result.records.emplace_back();
            ReadRecordFields(proc, rs, ReportFields(), &r);
            if (!Step(proc, [&] { rs.MoveNext(); })) break;
        }
        AddStandardFigures(db, result.records, proc);
        AddSeals(db, result, proc);
    }
    Step(proc, [&] { result.readAt = Now(); });
    Step(proc, [&] { rs.Close(); });
    Step(proc, [&] { db.Close(); });
    ws.Close();
    return done();
}

} // namespace velmora
