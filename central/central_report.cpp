#include "central/central_report.h"

#include <algorithm>
#include <cmath>

#include "db/minute_history.h"
#include "engine/exposure.h"
#include "runtime/oledate.h"

namespace velmora::central {

namespace {

double D(const PgRows& r, size_t row, size_t col) {
    return r.null(row, col) ? 0.0 : std::stod(r.at(row, col));
}
float F(const PgRows& r, size_t row, size_t col) {
    return static_cast<float>(D(r, row, col));
}

// A link as the server gives bytea in text ("\\x" and two hex digits a byte); false when
// it is anything else, so a damaged value is never printed as a seal.
bool LinkFromText(const std::string& text, SealLink& link) {
    if (text.size() != 2 + 2 * link.size() || text.compare(0, 2, "\\x") != 0) return false;
    for (size_t i = 0; i < link.size(); ++i) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[2 + 2 * i + k];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        link[i] = static_cast<uint8_t>(value);
    }
    return true;
}

} // namespace

StationSettings ReadStationSettings(PgConnection& db, const std::string& station) {
    StationSettings s;
    PgRows r = db.Query("SELECT coalesce(client_name, ''), coalesce(units, ''), coalesce(decimal_places, -1) "
                        "FROM station WHERE name = $1",
                        {station});
    if (r.size() == 0) return s;
    s.found = true;
    s.clientName = r.at(0, 0);
    s.units = r.at(0, 1);
    s.decimalPlaces = std::stoi(r.at(0, 2));
    return s;
}

ReportQuery ReadCentralReport(PgConnection& db, const std::string& station, int16_t shift, double date) {
    ReportQuery q;
    const DateParts d = SplitDate(date);
    const int month = d.year * 100 + d.month;
    // The station reads the month's file by its name: a file set aside is not it.
    PgRows f = db.Query("SELECT f.file_id, f.station_id FROM month_file f JOIN station s USING (station_id) "
                        "WHERE s.name = $1 AND f.month = $2 ORDER BY (f.name !~ '\\.damaged-') DESC, f.file_id DESC LIMIT 1",
                        {station, std::to_string(month)});
    if (f.size() == 0) {
        q.status = ReportStatus::NoRecords;
        return q;
    }
    const std::string fileId = f.at(0, 0), stationId = f.at(0, 1);
    const double day = std::floor(date);
    PgRows r = db.Query(
        "SELECT shift_no, start_time, stop_time, sensor_no, sensor_name, min, min_time, max, max_time, av_8_hr, "
        "stel_1, stel_1_time, stel_2, stel_2_time, stel_3, stel_3_time, stel_4, stel_4_time, seal_no FROM record "
        "WHERE station_id = $1 AND file_id = $2 AND shift_no = $3 AND start_time >= $4 AND start_time < $5 "
        "ORDER BY row_order",
        {stationId, fileId, std::to_string(shift), ExactReal(day), ExactReal(day + 1)});
    q.status = r.size() == 0 ? ReportStatus::NoRecords : ReportStatus::Records;
    for (size_t i = 0; i < r.size(); ++i) {
        ReportRecord& rec = q.records.emplace_back();
        rec.shift = static_cast<int16_t>(std::stoi(r.at(i, 0)));
        rec.start = D(r, i, 1);
        rec.stop = D(r, i, 2);
        rec.sensorNo = static_cast<int16_t>(std::stoi(r.at(i, 3)));
        rec.sensorName = r.at(i, 4);
        rec.min = F(r, i, 5);
        rec.minTime = D(r, i, 6);
        rec.max = F(r, i, 7);
        rec.maxTime = D(r, i, 8);
        rec.av8Hr = F(r, i, 9);
        for (size_t k = 0; k < 4; ++k) {
            rec.stel[k] = F(r, i, 10 + 2 * k);
            rec.stelTime[k] = D(r, i, 11 + 2 * k);
        }
        // Each occurrence's seal, as the station's report names it: the last seal that
        // wrote any of its records (the station finds its records by shift and start minute).
        const int64_t sealNo = std::stoll(r.at(i, 18));
        const auto same = std::find_if(q.seals.begin(), q.seals.end(), [&](const OccurrenceSeal& o) {
            return o.shift == rec.shift && DateToSeconds(o.start) / 60 == DateToSeconds(rec.start) / 60;
        });
        if (same == q.seals.end()) {
            OccurrenceSeal& o = q.seals.emplace_back();
            o.shift = rec.shift;
            o.start = rec.start;
            o.seal.no = sealNo;
        } else {
            same->seal.no = std::max(same->seal.no, sealNo);
        }
    }
    // The central copy holds sealed records only; a seal the copy lacks is said, not guessed.
    // Whether a shift still runs at the station is not known here: the report names the
    // seal of the records as shipped, without the station's "still running" note.
    for (OccurrenceSeal& o : q.seals) {
        PgRows l = db.Query("SELECT link FROM seal WHERE station_id = $1 AND file_id = $2 AND seal_no = $3",
                            {stationId, fileId, std::to_string(o.seal.no)});
        if (l.size() == 1 && !l.null(0, 0) && LinkFromText(l.at(0, 0), o.seal.link)) {
            o.status = SealStatus::Sealed;
        } else {
            o.status = SealStatus::Unreadable;
            o.why = "seal " + std::to_string(o.seal.no) + " is not in the central copy";
        }
    }
    // The standard figures, from one read of the minutes the occurrences cover (as the
    // station's report reads its file).
    int64_t from = 0, to = 0;
    bool any = false;
    for (const ReportRecord& rec : q.records) {
        if (!(rec.start > 0 && rec.stop >= rec.start)) continue;
        const int64_t a = FirstRealMinute(rec.start), b = LastRealMinute(rec.stop);
        from = any ? std::min(from, a) : a;
        to = any ? std::max(to, b) : b;
        any = true;
    }
    if (!any) return q;
    PgRows m = db.Query("SELECT minute_utc, sensor_no, minute_avg FROM minute_row WHERE station_id = $1 AND month = $2 "
                        "AND file_id = $3 AND minute_utc >= $4 AND minute_utc <= $5 ORDER BY minute_utc, sensor_no",
                        {stationId, std::to_string(month), fileId, std::to_string(from), std::to_string(to)});
    MinuteRange range;
    range.hasTable = true;
    for (size_t i = 0; i < m.size(); ++i) {
        const int64_t minute = std::stoll(m.at(i, 0));
        const auto sensor = static_cast<size_t>(std::stoi(m.at(i, 1)));
        if (sensor >= range.bySensor.size()) range.bySensor.resize(sensor + 1);
        range.bySensor[sensor].push_back({minute, F(m, i, 2)});
        range.lastMinute = std::max(range.lastMinute, minute);
    }
    for (ReportRecord& rec : q.records) {
        if (!(rec.start > 0 && rec.stop >= rec.start)) continue;
        const int64_t a = FirstRealMinute(rec.start), b = LastRealMinute(rec.stop);
        const ExposureFigures e = ComputeExposure(range.Of(rec.sensorNo), a, std::min(b, range.lastMinute));
        if (e.minutes > 0) rec.standard = StandardFigures{e.twa, e.stel, e.stelEnd};
    }
    return q;
}

} // namespace velmora::central
