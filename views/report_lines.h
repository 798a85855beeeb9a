// The text of a shift report, line by line, as the report grid shows it and the printer
// prints it: four heading lines, then ten lines per stored record, then the seals that
// pin those records.
#pragma once

#include <string>
#include <vector>

#include "db/report_query.h"

namespace velmora {

struct ReportLine {
    std::string text;
    bool bold = false;
    bool centred = false;
};

inline constexpr const char* kReportTitle = "VelmoraII - Shift Report";
inline constexpr const char* kUpdateReport = "!! Update Report !!";
inline constexpr const char* kFileNotFound = "File Not Found";
inline constexpr const char* kNoRecordsFound = "No Records Found";
// A store file that exists but cannot be read (damaged, another password) must not pass
// for an empty shift.
inline constexpr const char* kStoreUnreadable = "Store File Could Not Be Read";
// A store file that opened but whose records or minutes of the shift read as damaged: what
// could still be read would pass for the shift's figures.
inline constexpr const char* kStoreDamaged = "Store file damaged";
// Row 4 (index 3) holds the status or the shift line.
inline constexpr size_t kStatusLine = 3;
// The lines of one record, its empty line first.
inline constexpr size_t kRecordLines = 10;
// In place of the standard figures of a record whose file holds no minute of it.
inline constexpr const char* kNoMinuteHistory = "no minute history";

// Title, client name, an empty line and `status`; titles and status centred.
std::vector<ReportLine> HeadingLines(const std::string& clientName, const std::string& status);

// "Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. 23:00Hrs" from the record's start and stop.
std::string ShiftLine(const ReportRecord& record);

// The ten lines of one record (an empty line, the bold sensor line, minimum, maximum,
// 8-hour average, the four highest STELs, and the 8-hour TWA with the highest 15-minute
// rolling STEL from the minute history) with values in ValueFormat and Units.
void AppendRecordLines(std::vector<ReportLine>& lines, const ReportRecord& record);

// The seal lines that end a report with records, one per occurrence it shows:
//   "Records sealed: 4211 3f2a-9c1e-77b0-d402"                      an ended occurrence
//   "Records sealed: 4211 3f2a-... (as stored at 07:04, shift still running)"
//   "Records sealed: none (stored before records were sealed)"
//   "Records sealed: unknown (the seal could not be read: <why>)"
// With several occurrences each line names its own ("Shift2 started Mar 05, 2004.
// 07:01Hrs; ..."): the last seal of one occurrence does not name the records of another.
inline constexpr const char* kSealLinePrefix = "Records sealed: ";
std::string SealLineText(const OccurrenceSeal& occurrence, const ReportQuery& query);
bool IsSealLine(const ReportLine& line);
// The texts of the seal lines among `lines` (the shown report's), in their order.
std::vector<std::string> SealLineTexts(const std::vector<ReportLine>& lines);

// Whether the record's occurrence had not ended at `asOf`: the run control's running
// occurrence of its shift, or (another station's, or this program in report-only mode)
// one whose stop minute is not over yet. False when `asOf` is 0 (not known).
bool InProgress(const ReportRecord& record, double asOf);

// The whole report of a query: the heading, the records' lines and, after an empty line,
// the seal lines.
std::vector<ReportLine> ReportLines(const std::string& clientName, const ReportQuery& query);

} // namespace velmora
