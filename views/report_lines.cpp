#include "views/report_lines.h"

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {
const std::string kIndent(10, ' ');

// The value with the unit, " at " and the time stamp; nothing at all without a time.
std::string ValueAt(float value, double time) {
    return AddDateHrs(FormatValue(value) + GeneralSetup.Units + " at ", time);
}
// The standard figures from the minute history, each named by its method; the time of
// day suffices for the STEL's end, since the shift line above gives the days.
std::string StandardLine(const ReportRecord& r) {
    if (!r.standard) return kIndent + "8-hour TWA, 15-min STEL: " + kNoMinuteHistory;
    const StandardFigures& f = *r.standard;
    return kIndent + "8-hour TWA = " + FormatValue(static_cast<float>(f.twa)) + GeneralSetup.Units +
           ", 15-min STEL = " + FormatValue(static_cast<float>(f.stel)) + GeneralSetup.Units + " at " +
           FormatDate(f.stelEnd, "hh:nn") + "Hrs";
}
} // namespace

std::vector<ReportLine> HeadingLines(const std::string& clientName, const std::string& status) {
    return {
        {kReportTitle, false, true}, {clientName, false, true}, {"", false, false}, {status, false, true}};
}

std::string ShiftLine(const ReportRecord& r) {
    return "Shift" + std::to_string(r.shift) + ": " + AddDateHrs("", r.start) + " to " +
           AddDateHrs("", r.stop);
}

void AppendRecordLines(std::vector<ReportLine>& lines, const ReportRecord& r) {
    lines.push_back({"", false, false});
    lines.push_back({"Sensor" + std::to_string(r.sensorNo) + ": " + r.sensorName, true, false});
    lines.push_back({kIndent + "Minimum = " + ValueAt(r.min, r.minTime)});
    lines.push_back({kIndent + "Maximum = " + ValueAt(r.max, r.maxTime)});
    lines.push_back({kIndent + "8 Hour Average = " + FormatValue(r.av8Hr) + GeneralSetup.Units});
    for (size_t k = 0; k < 4; ++k)
        lines.push_back(
            {kIndent + "STEL Max " + std::to_string(k + 1) + " = " + ValueAt(r.stel[k], r.stelTime[k])});
    lines.push_back({StandardLine(r)});
}

std::vector<ReportLine> ReportLines(const std::string& clientName, const ReportQuery& query) {
    switch (query.status) {
    case ReportStatus::NoRecords:
        return HeadingLines(clientName, kNoRecordsFound);
    case ReportStatus::Unreadable:
        return HeadingLines(clientName, kStoreUnreadable);
    case ReportStatus::Damaged:
        return HeadingLines(clientName, kStoreDamaged);
    case ReportStatus::Records:
        break;
    }
    std::vector<ReportLine> lines = HeadingLines(
        clientName, query.records.empty() ? std::string(kNoRecordsFound) : ShiftLine(query.records[0]));
    lines.reserve(lines.size() + kRecordLines * query.records.size());
    for (const ReportRecord& r : query.records)
        AppendRecordLines(lines, r);
    return lines;
}

} // namespace velmora
