// The alarm log's lines as central rows. The log (VelmoraII.alarms) is tab-separated: the
// first eight fields of every line (local time ISO 8601 with its offset, sensor number,
// sensor name, "Shift n" or "-", figure, value, limit, state), five more on lines written
// since (event, password level, operating-system user, reason, end of shelving). A line
// carries no seal: it is known by its instant, sensor, figure, shift, state and event.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::central {

struct AlarmLine {
    std::string localTime; // as written, with its offset
    int sensor = 0;
    std::string sensorName, shift, figure, value, limit, state;
    std::string event, level, osUser, reason, shelvedUntil; // "" on lines of 8 fields
};

// The line's fields, or nothing when it is not a whole alarm line (fewer than 8 fields, a
// sensor that is not a number, a time that is not ISO 8601 with an offset).
std::optional<AlarmLine> ParseAlarmLine(const std::string& line);

// The line in COPY text form for table alarm_line after its station column.
std::string AlarmCopyRow(const AlarmLine& line);

} // namespace velmora::central
