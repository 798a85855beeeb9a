// What the exports and printed trend add beside the shift report's own lines: the
// sensor's limits and whether a figure reached them, whether the occurrence was still
// running, and time stamps that carry their UTC offset (a stored date is local wall time,
// and the hour the clocks go back happens twice). The report window's own pages keep
// their texts; only these notes are added.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/report_query.h"
#include "engine/alarms.h"
#include "views/report_lines.h"

namespace velmora::ui {

// The limits of `sensor` as configured now and how far the figures went against them: an
// 8-hour average, a STEL and a highest reading (or minute average) against the limits,
// and the lowest reading (or minute average), when there is one, against the low limits.
struct LimitsReached {
    bool sensorKnown = false; // false: the sensor is no longer configured
    float av8HrLimit = 0, stelLimit = 0, ceiling = 0; // 0: none
    int16_t actionLevel = 0;
    float lowLimit = 0, lowActionLevel = 0; // readings; 0: none
    AlarmLevel av8Hr = AlarmLevel::Normal, stel = AlarmLevel::Normal, max = AlarmLevel::Normal;
    AlarmLevel low = AlarmLevel::Normal;
    AlarmLevel Worst() const;
};
LimitsReached LimitsOf(int16_t sensor, float av8Hr, float stel, float max,
                       std::optional<float> lowest = std::nullopt);
// The record's 8-hour average, highest STEL, maximum and minimum against its sensor's limits.
LimitsReached LimitsOf(const ReportRecord& record);

// Whether the sensor is known and has at least one limit (a low one included).
bool HasLimits(const LimitsReached& limits);
// "Limits: 8 Hour Average 5.00ppm, STEL 10.00ppm, Ceiling none, action level 50%."
// ("Limits: none set." for a sensor without any; "Limits: sensor no longer configured."
// for one that is gone.)
std::string LimitsText(const LimitsReached& limits, const std::string& units);
// "Low limit 19.50%, low action level 20.00%." for a sensor with a low limit or a low
// action level; "" for one without (a line of its own, so neither line wraps).
std::string LowLimitsText(const LimitsReached& limits, const std::string& units);
// "Reached: STEL limit, Low action level." ("Reached: none." when nothing did.)
std::string ReachedText(const LimitsReached& limits);

// (Whether an occurrence is still running: InProgress, views/report_lines.h.)
// "in progress, as of 02:10 +0200" (the clock's time when the export was made).
std::string InProgressText(double asOf);

// The shown report's lines with the notes of an export: after the heading, when and with
// which UTC offset it was exported and, when its occurrence is still running, "In progress,
// as of hh:mm +hhmm"; after each record's lines, its limits and (when it has any) what
// reached them; the seal lines stay last. Lines
// of a report without records (or laid out otherwise) get the heading notes only.
std::vector<ReportLine> ExportReportLines(const std::vector<ReportLine>& shown,
                                          const std::vector<ReportRecord>& records, double asOf);

// The folder an export dialog opens in: the last one an export went to in this run, else
// the user's documents folder (never the program folder, which an installed program
// cannot write).
std::string ExportFolder();
// Remembers the folder of `path` for the next export.
void RememberExportFolder(const std::string& path);

} // namespace velmora::ui
