/*
 * Moves a station's alarm log into the central alarm_line table. ParseAlarmLine splits one
 * tab-separated log line and checks its time and sensor fields. AlarmCopyRow turns the result into
 * a COPY text row. Shipper::ShipAlarmLines reads the log from the byte offset stored on the
 * station row. It copies each complete line through a staging table and stores the new offset, all
 * in one transaction.
 */
#include "central/alarm_lines.h"

#include "central/pg.h"
#include "central/shipper.h"

#include <fstream>

namespace velmora::central {

namespace {

bool IsoWithOffset(const std::string& t) {
    // yyyy-mm-ddThh:mm:ss followed by Z or +hh:mm / -hh:mm
    static const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    // 20 characters is "2004-03-31T09:00:00Z"; 25 is the same with "+01:00" in place of the Z.
    if (t.size() != 20 && t.size() != 25) return false;
    for (size_t i = 0; i < 19; ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (kShape[i] == 'd' ? !digit : t[i] != kShape[i]) return false;
    }
    if (t.size() == 20) return t[19] == 'Z';
    return (t[19] == '+' || t[19] == '-') && t[22] == ':';
}

// "-" stands for none in the log; an empty value in the central row is the same none.
std::string Field(const std::vector<std::string>& f, size_t i) {
    return i < f.size() && f[i] != "-" ? f[i] : std::string();
}

} // namespace

std::optional<AlarmLine> ParseAlarmLine(const std::string& text) {
    // Every tab starts a new field, so empty fields are kept and a line without tabs gives one
    // field.
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
        const size_t tab = text.find('\t', at);
        f.push_back(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    // At most six digits, so std::stoi cannot overflow.
    if (f.size() < 8 || !IsoWithOffset(f[0]) || f[1].empty() || f[1].size() > 6) return std::nullopt;
    for (char c : f[1])
        if (c < '0' || c > '9') return std::nullopt;
    AlarmLine l;
    l.localTime = f[0];
    l.sensor = std::stoi(f[1]);
    l.sensorName = f[2];
    l.shift = f[3];
    l.figure = f[4];
    l.value = f[5];
    l.limit = f[6];
    l.state = f[7];
    l.event = Field(f, 8);
    l.level = Field(f, 9);
    l.osUser = Field(f, 10);
    l.reason = Field(f, 11);
    l.shelvedUntil = Field(f, 12);
    return l;
}

std::string AlarmCopyRow(const AlarmLine& l) {
    // instant_utc, sensor_no, figure, shift, state, event, local_time, sensor_name, value,
    // limit_value, password_level, os_user, reason, shelved_until
    std::string out = l.localTime + '\t' + std::to_string(l.sensor) + '\t';
    // Twelve fields, plus the time and sensor number, make the 14 columns above. Each field is
    // followed by a tab, and the last tab becomes the line's end.
    for (const std::string* v : {&l.figure, &l.shift, &l.state, &l.event, &l.localTime, &l.sensorName, &l.value,
                                 &l.limit, &l.level, &l.osUser, &l.reason, &l.shelvedUntil}) {
        AppendCopyText(out, *v);
        out += '\t';
    }
    out.back() = '\n';
    return out;
}

void Shipper::ShipAlarmLines(ShipOutcome& out) {
    if (s_.alarmLog.empty()) return;
    std::ifstream in(s_.alarmLog, std::ios::binary);
    if (!in) return; // no alarm has been logged yet
    db_->Exec("BEGIN");
    try {
        // FOR UPDATE holds the station row until COMMIT or ROLLBACK, so two shippers of one
        // station cannot read the same offset.
        PgRows r = db_->Query("SELECT alarm_log_offset FROM station WHERE station_id = $1 FOR UPDATE",
                              {std::to_string(stationId_)});
        int64_t offset = std::stoll(r.at(0, 0));
        in.seekg(0, std::ios::end);
        const int64_t size = static_cast<int64_t>(in.tellg());
        if (size < offset) offset = 0; // a new log in its place: its lines are read whole, the old ones stay
        if (size == offset) {
            db_->Exec("ROLLBACK");
            return;
        }
        in.seekg(offset);
        std::string text(static_cast<size_t>(size - offset), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Keeps only the bytes actually read, if fewer arrived than the size promised.
        text.resize(static_cast<size_t>(in.gcount()));
        // Text after the last newline is left for a later run, because the stored offset stops
        // just past that newline.
        const size_t whole = text.rfind('\n');
        if (whole == std::string::npos) {
            db_->Exec("ROLLBACK");
            return; // a line still being written
        }
        std::string rows;
        const std::string prefix = std::to_string(stationId_) + '\t';
        int64_t lines = 0;
        size_t at = 0;
        // Each pass finds a newline at or before `whole`, so `end` is never npos here.
        while (at <= whole) {
            const size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            at = end + 1;
            // A line that does not parse is dropped, but the offset still moves past it.
            if (const auto parsed = ParseAlarmLine(line)) {
                rows += prefix + AlarmCopyRow(*parsed);
                ++lines;
            }
        }
        // ON COMMIT DELETE ROWS empties the staging table at each commit, so every run starts with
        // no staged rows.
        db_->Exec("CREATE TEMP TABLE IF NOT EXISTS alarm_stage (LIKE alarm_line) ON COMMIT DELETE ROWS");
        db_->CopyBegin("COPY alarm_stage (station_id, instant_utc, sensor_no, figure, shift, state, event, local_time, "
                       "sensor_name, value, limit_value, password_level, os_user, reason, shelved_until) FROM STDIN");
        db_->CopyPut(rows);
        db_->CopyEnd();
        // ON CONFLICT DO NOTHING skips rows already in alarm_line, such as those read again after
        // the offset reset to 0.
        db_->Exec("INSERT INTO alarm_line SELECT * FROM alarm_stage ON CONFLICT DO NOTHING");
        // For example, offset 100 and last newline at text index 139 store 240; the bytes after it
        // wait.
        db_->Query("UPDATE station SET alarm_log_offset = $1 WHERE station_id = $2",
                   {std::to_string(offset + static_cast<int64_t>(whole) + 1), std::to_string(stationId_)});
        db_->Exec("COMMIT");
        out.alarmLines += lines;
    } catch (...) {
        // A failing ROLLBACK is ignored, so the caller gets the first exception instead.
        try {
            db_->Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

} // namespace velmora::central
