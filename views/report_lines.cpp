/*
 * Builds the shift report as a list of ReportLine values that the grid and the printer share.
 * ReportLines chooses by the query's status. Any status other than Records gives only the four
 * heading lines with a status message. Otherwise the fourth line is the first record's shift line,
 * AppendRecordLines adds ten lines for each record, and after an empty line one seal line follows
 * for each occurrence. SealLineText calls InProgress to mark the seal of an occurrence that is
 * still running. IsSealLine and SealLineTexts find those lines again by their prefix.
 */
#include "views/report_lines.h"

#include <algorithm>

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
    // Both branches give exactly one line, so every record has kRecordLines lines, the count that
    // ReportLines reserves room for.
    if (!r.standard) return kIndent + "8-hour TWA, 15-min STEL: " + kNoMinuteHistory;
    const StandardFigures& f = *r.standard;
    return kIndent + "8-hour TWA = " + FormatValue(static_cast<float>(f.twa)) + GeneralSetup.Units +
           ", 15-min STEL = " + FormatValue(static_cast<float>(f.stel)) + GeneralSetup.Units + " at " +
           FormatDate(f.stelEnd, "hh:nn") + "Hrs";
}
} // namespace

std::vector<ReportLine> HeadingLines(const std::string& clientName, const std::string& status) {
    // The order is fixed so that the status or shift line lands at index 3, kStatusLine.
    return {
        {kReportTitle, false, true}, {clientName, false, true}, {"", false, false}, {status, false, true}};
}

std::string ShiftLine(const ReportRecord& r) {
    // The shift number follows "Shift" with no space, as in "Shift2: ...".
    return "Shift" + std::to_string(r.shift) + ": " + AddDateHrs("", r.start) + " to " +
           AddDateHrs("", r.stop);
}

void AppendRecordLines(std::vector<ReportLine>& lines, const ReportRecord& r) {
    // Each record's block of ten lines starts with this empty line, then the sensor line, minimum,
    // maximum, 8-hour average, four STEL lines and the standard line.
    lines.push_back({"", false, false});
    lines.push_back({"Sensor" + std::to_string(r.sensorNo) + ": " + r.sensorName, true, false});
    lines.push_back({kIndent + "Minimum = " + ValueAt(r.min, r.minTime)});
    lines.push_back({kIndent + "Maximum = " + ValueAt(r.max, r.maxTime)});
    lines.push_back({kIndent + "8 Hour Average = " + FormatValue(r.av8Hr) + GeneralSetup.Units});
    // stel and stelTime are read at indices 0..3, while the labels count from 1, so the lines read
    // "STEL Max 1" to "STEL Max 4".
    for (size_t k = 0; k < 4; ++k)
        lines.push_back(
            {kIndent + "STEL Max " + std::to_string(k + 1) + " = " + ValueAt(r.stel[k], r.stelTime[k])});
    lines.push_back({StandardLine(r)});
}

bool InProgress(const ReportRecord& r, double asOf) {
    // A date value of 0 means unknown; without asOf or a start nothing can be decided, so the
    // answer is false.
    if (asOf == 0 || r.start == 0) return false;
    // Shifts is indexed 1..4. The comparison is in whole seconds, so a running shift matches this
    // record when both starts fall in the same second, even if the double date values differ
    // slightly.
    if (r.shift >= 1 && r.shift <= 4 && Shifts[r.shift].Running == 1 &&
        DateToSeconds(Shifts[r.shift].StartTime) == DateToSeconds(r.start))
        return true;
    // The stop minute still belongs to the shift.
    return r.stop != 0 && DateToSeconds(asOf) < DateToSeconds(r.stop) + 60;
}

std::string SealLineText(const OccurrenceSeal& o, const ReportQuery& query) {
    // The notes collected here are joined with "; " inside one pair of parentheses at the end.
    std::vector<std::string> notes;
    // With more than one occurrence, each line names its own shift and start, so a reader cannot
    // take one occurrence's seal for another's.
    if (query.seals.size() > 1) notes.push_back("Shift" + std::to_string(o.shift) + " started " + AddDateHrs("", o.start));
    std::string text = kSealLinePrefix;
    switch (o.status) {
    case SealStatus::Sealed: {
        text += SealText(o.seal);
        // A running occurrence's records are sealed again each minute: this seal is the
        // one of the records as read, and stays in the chain when later ones follow.
        const auto first = std::find_if(query.records.begin(), query.records.end(), [&](const ReportRecord& r) {
            return r.shift == o.shift && r.start == o.start;
        });
        if (first != query.records.end() && InProgress(*first, query.readAt))
            notes.push_back("as stored at " + FormatDate(query.readAt, "hh:nn") + ", shift still running");
        break;
    }
    case SealStatus::Unsealed:
        text += "none";
        notes.push_back("stored before records were sealed");
        break;
    case SealStatus::Unreadable:
        text += "unknown";
        // The reason is appended only when o.why is not empty.
        notes.push_back("the seal could not be read" + (o.why.empty() ? std::string() : ": " + o.why));
        break;
    }
    // Worked example: an ended, sealed occurrence in a single-occurrence report gets no notes and
    // so no parentheses.
    if (notes.empty()) return text;
    text += " (";
    for (size_t i = 0; i < notes.size(); ++i)
        text += (i > 0 ? "; " : "") + notes[i];
    return text + ")";
}

bool IsSealLine(const ReportLine& line) {
    // rfind at position 0 tests only the start of the text, so a line counts only when it begins
    // with kSealLinePrefix.
    return line.text.rfind(kSealLinePrefix, 0) == 0;
}

std::vector<std::string> SealLineTexts(const std::vector<ReportLine>& lines) {
    std::vector<std::string> texts;
    for (const ReportLine& l : lines)
        if (IsSealLine(l)) texts.push_back(l.text);
    return texts;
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
    // The separating empty line is written only when at least one seal line follows it.
    if (!query.seals.empty()) lines.push_back({"", false, false});
    for (const OccurrenceSeal& o : query.seals)
        lines.push_back({SealLineText(o, query), false, false});
    return lines;
}

} // namespace velmora
