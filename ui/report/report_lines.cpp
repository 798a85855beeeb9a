/*
 * Builds the shift report's text lines from a query result. The heading is four lines: title,
 * client name, a blank line and a status line. Each record then adds a nine-line block: a blank
 * line, its bold sensor line, minimum, maximum, 8-hour average and four STEL lines. ReportLines
 * takes the status from the query: either a fixed text, or the first record's shift line.
 */
#include "ui/report/report_lines.h"

#include "engine/records.h"
#include "engine/texts.h"

namespace velmora::ui {

namespace {
const std::string kIndent(10, ' ');

// The value with the unit, " at " and the time stamp; nothing at all without a time.
std::string ValueAt(float value, double time) {
    return AddDateHrs(FormatValue(value) + GeneralSetup.Units + " at ", time);
}
} // namespace

// Only the title, the client and the status are centred. The status is the fourth line, which
// printing and export read back by its position.
std::vector<ReportLine> HeadingLines(const std::string& clientName, const std::string& status) {
    return {
        {kReportTitle, false, true}, {clientName, false, true}, {"", false, false}, {status, false, true}};
}

std::string ShiftLine(const ReportRecord& r) {
    return "Shift" + std::to_string(r.shift) + ": " + AddDateHrs("", r.start) + " to " +
           AddDateHrs("", r.stop);
}

void AppendRecordLines(std::vector<ReportLine>& lines, const ReportRecord& r) {
    // The blank line ends the previous block; page painting keeps a bold line together with the
    // non-empty lines that follow it, up to this gap.
    lines.push_back({"", false, false});
    lines.push_back({"Sensor" + std::to_string(r.sensorNo) + ": " + r.sensorName, true, false});
    lines.push_back({kIndent + "Minimum = " + ValueAt(r.min, r.minTime)});
    lines.push_back({kIndent + "Maximum = " + ValueAt(r.max, r.maxTime)});
    lines.push_back({kIndent + "8 Hour Average = " + FormatValue(r.av8Hr) + GeneralSetup.Units});
    // Slots 0 to 3 of stel and stelTime are printed as "STEL Max 1" to "STEL Max 4".
    for (size_t k = 0; k < 4; ++k)
        lines.push_back(
            {kIndent + "STEL Max " + std::to_string(k + 1) + " = " + ValueAt(r.stel[k], r.stelTime[k])});
}

std::vector<ReportLine> ReportLines(const std::string& clientName, const ReportQuery& query) {
    switch (query.status) {
    case ReportStatus::NoRecords:
        return HeadingLines(clientName, kNoRecordsFound);
    case ReportStatus::Unreadable:
        return HeadingLines(clientName, kStoreUnreadable);
    case ReportStatus::Records:
        break;
    }
    // A Records status with an empty list still gets the no-records text as its status line.
    std::vector<ReportLine> lines = HeadingLines(
        clientName, query.records.empty() ? std::string(kNoRecordsFound) : ShiftLine(query.records[0]));
    // Nine lines per record, matching AppendRecordLines.
    lines.reserve(lines.size() + 9 * query.records.size());
    for (const ReportRecord& r : query.records)
        AppendRecordLines(lines, r);
    return lines;
}

} // namespace velmora::ui
