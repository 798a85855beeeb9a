// The text of a shift report, line by line, as the report grid shows it and the printer
// prints it: four heading lines, then ten lines per stored record.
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

// The whole report of a query.
std::vector<ReportLine> ReportLines(const std::string& clientName, const ReportQuery& query);

} // namespace velmora
