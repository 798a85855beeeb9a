/*
 * Produces the notes an export adds to the shown report. It judges a record's figures against its
 * sensor's limits as configured now, turns that into text, and splices those lines into a copy of
 * the shown lines after each record's block. ExportFolder and RememberExportFolder share a
 * file-scope string holding the last export folder for the current run.
 */
#include "ui/report/report_notes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <algorithm>

#include "engine/limits.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"

namespace velmora::ui {

namespace {

// Kept in memory only; written by RememberExportFolder and read by ExportFolder.
std::string g_lastExportFolder;

std::string LimitValue(float limit, const std::string& units) {
    // A limit of 0 or less prints as "none"; e.g. 5 with "ppm" prints FormatValue(5) followed by
    // "ppm".
    return limit > 0 ? FormatValue(limit) + units : std::string("none");
}

// A Normal level adds nothing; entries are joined with ", ". E.g. STEL at Alarm, then Low at
// Warning, gives "STEL limit, Low action level".
void AddReached(std::string& text, AlarmLevel level, const char* figure) {
    if (level == AlarmLevel::Normal) return;
    if (!text.empty()) text += ", ";
    text += std::string(figure) + (level == AlarmLevel::Alarm ? " limit" : " action level");
}

// A lowest reading against the low limits as the alarms judge a reading: alarm at or below
// the low limit, warning at or below the low action level; 0 or less is none.
AlarmLevel LowReached(float lowest, float lowLimit, float lowActionLevel) {
    if (lowLimit > 0 && lowest <= lowLimit) return AlarmLevel::Alarm;
    if (lowActionLevel > 0 && lowest <= lowActionLevel) return AlarmLevel::Warning;
    return AlarmLevel::Normal;
}

} // namespace

AlarmLevel LimitsReached::Worst() const {
    // The worst of the four levels, taken as the largest by the AlarmLevel ordering.
    return std::max({av8Hr, stel, max, low});
}

LimitsReached LimitsOf(int16_t sensor, float av8Hr, float stel, float max, std::optional<float> lowest) {
    LimitsReached r;
    // A sensor number outside 1..Upper() leaves sensorKnown false and every level Normal.
    if (sensor < 1 || sensor > SensorLimits.Upper()) return r;
    const SensorLimitsRec& l = SensorLimits[sensor];
    r.sensorKnown = true;
    r.av8HrLimit = l.Av8Hr;
    r.stelLimit = l.Stel;
    r.ceiling = l.Ceiling;
    r.actionLevel = l.ActionLevel;
    // The same action-level percentage is passed for all three figures; the maximum is judged
    // against the ceiling.
    r.av8Hr = LevelOf(av8Hr, l.Av8Hr, l.ActionLevel);
    r.stel = LevelOf(stel, l.Stel, l.ActionLevel);
    r.max = LevelOf(max, l.Ceiling, l.ActionLevel);
    r.lowLimit = l.LowLimit;
    r.lowActionLevel = l.LowActionLevel;
    // Without a lowest value, low stays Normal.
    if (lowest) r.low = LowReached(*lowest, l.LowLimit, l.LowActionLevel);
    return r;
}

LimitsReached LimitsOf(const ReportRecord& record) {
    // The highest of the record's STEL slots is the one judged against the STEL limit.
    const float highestStel = *std::max_element(record.stel.begin(), record.stel.end());
    // A record without a reading yet has no minimum time, and its minimum of 0 is no reading.
    return LimitsOf(record.sensorNo, record.av8Hr, highestStel, record.max,
                    record.minTime != 0 ? std::optional<float>(record.min) : std::nullopt);
}

std::string ReachedText(const LimitsReached& l) {
    std::string reached;
    AddReached(reached, l.av8Hr, "8 Hour Average");
    AddReached(reached, l.stel, "STEL");
    AddReached(reached, l.max, "Ceiling");
    AddReached(reached, l.low, "Low");
    // With nothing reached the text is "Reached: none."; otherwise the joined list ends with a
    // full stop.
    return "Reached: " + (reached.empty() ? std::string("none") : reached) + ".";
}

bool HasLimits(const LimitsReached& l) {
    // Low limits alone count as having limits; an action level with no limit set does not.
    return l.sensorKnown &&
           (l.av8HrLimit > 0 || l.stelLimit > 0 || l.ceiling > 0 || l.lowLimit > 0 || l.lowActionLevel > 0);
}

std::string LowLimitsText(const LimitsReached& l, const std::string& units) {
    // Empty when neither low value is set, so the caller adds no line.
    if (!l.sensorKnown || !(l.lowLimit > 0 || l.lowActionLevel > 0)) return {};
    return "Low limit " + LimitValue(l.lowLimit, units) + ", low action level " + LimitValue(l.lowActionLevel, units) +
           ".";
}

std::string LimitsText(const LimitsReached& l, const std::string& units) {
    if (!l.sensorKnown) return "Limits: sensor no longer configured.";
    if (!HasLimits(l)) return "Limits: none set.";
    // actionLevel is an integer percentage printed without decimals, e.g. 50 gives "50%".
    return "Limits: 8 Hour Average " + LimitValue(l.av8HrLimit, units) + ", STEL " + LimitValue(l.stelLimit, units) +
           ", Ceiling " + LimitValue(l.ceiling, units) + ", action level " + std::to_string(l.actionLevel) + "%.";
}

std::string InProgressText(double asOf) {
    // The UTC offset is taken at asOf itself, so the two passes through a repeated hour print
    // different offsets.
    return "in progress, as of " + FormatDate(asOf, "hh:nn") + " " + OffsetText(LiveUtcOffset(asOf));
}

std::vector<ReportLine> ExportReportLines(const std::vector<ReportLine>& shown,
                                          const std::vector<ReportRecord>& records, double asOf) {
    // The heading runs up to and including the status line.
    const size_t heading = kStatusLine + 1;
    // Clipped when the shown lines are fewer than a full heading.
    std::vector<ReportLine> lines(shown.begin(), shown.begin() + static_cast<long>(std::min(heading, shown.size())));
    // An asOf of 0 adds no "Exported" line.
    if (asOf != 0) lines.push_back({"Exported " + StampWithOffset(asOf, LiveUtcOffset(asOf)), false, true});
    // What follows the records' lines: the empty line and the seal lines.
    const size_t blocks = heading + kRecordLines * records.size();
    // The record blocks are taken to sit in order, kRecordLines apiece, only when every line after
    // them is blank or a seal line. E.g. 2 records: heading + 2 * kRecordLines lines, then only
    // blanks and seals.
    const bool laidOut = !records.empty() && shown.size() >= blocks &&
                         std::all_of(shown.begin() + static_cast<long>(blocks), shown.end(), [](const ReportLine& l) {
                             return l.text.empty() || IsSealLine(l);
                         });
    // Whether the occurrence is still running is judged from the first record only, and only for a
    // laid-out report.
    if (laidOut && InProgress(records[0], asOf)) {
        std::string text = InProgressText(asOf);
        // "in progress, as of ..." becomes "In progress, as of ..." as a line of its own.
        text[0] = 'I';
        lines.push_back({text, false, true});
    }
    // Laid out otherwise: the rest of the shown lines are copied unchanged, with no limit notes.
    if (!laidOut) {
        if (shown.size() > heading) lines.insert(lines.end(), shown.begin() + static_cast<long>(heading), shown.end());
        return lines;
    }
    const std::string indent(10, ' ');
    for (size_t i = 0; i < records.size(); ++i) {
        const auto block = shown.begin() + static_cast<long>(heading + kRecordLines * i);
        // The record's own block is copied as shown, and its notes follow it.
        lines.insert(lines.end(), block, block + static_cast<long>(kRecordLines));
        // Two lines, each as short as the report's own, so neither wraps on the page.
        const LimitsReached limits = LimitsOf(records[i]);
        lines.push_back({indent + LimitsText(limits, GeneralSetup.Units)});
        if (const std::string low = LowLimitsText(limits, GeneralSetup.Units); !low.empty())
            lines.push_back({indent + low});
        // The "Reached" line appears only for a known sensor that has some limit.
        if (HasLimits(limits)) lines.push_back({indent + ReachedText(limits)});
    }
    // The trailing blank line and the seal lines stay last.
    lines.insert(lines.end(), shown.begin() + static_cast<long>(blocks), shown.end());
    return lines;
}

std::string ExportFolder() {
    // A remembered folder that no longer exists is ignored.
    if (!g_lastExportFolder.empty() && QFileInfo(QString::fromStdString(g_lastExportFolder)).isDir())
        return g_lastExportFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location available, the home folder is used.
    return (documents.isEmpty() ? QDir::homePath() : documents).toStdString();
}

void RememberExportFolder(const std::string& path) {
    // Stores the absolute folder containing the file, not the file itself.
    g_lastExportFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

} // namespace velmora::ui
