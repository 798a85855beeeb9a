// Saving the shown report to a file the user picked: the printed pages as PDF, or the
// records as CSV for a spreadsheet. A file is written completely or not at all: a
// cancelled or failed export leaves no half-written file and keeps an earlier file as it was.
#pragma once

#include <string>
#include <vector>

#include "db/report_query.h"
#include "ui/report/report_pages.h"

namespace velmora::ui {

// The CSV text: a header row, then one row per record - shift, start, stop, sensor number
// and name, units, minimum and its time, maximum and its time, 8-hour average, and the
// four highest STELs with their times (the exponential averages of the minute
// calculations); the 8-hour TWA, the highest 15-minute rolling STEL and the time its
// window ends, from the file's minute history (empty cells when it has none); then the
// sensor's limits as configured now (8-hour average, STEL, ceiling: empty where none;
// action level in percent) and "Reached": "limit" when the record's 8-hour average,
// highest STEL or maximum reached its limit, "action level" when one reached only its
// action level, else empty; last "Status": "ended" or "in progress, as of 02:10 +0200"
// at `asOf`, the time of the export (empty when it is 0). Every heading names its
// figure's method. Values in full precision (the float's shortest text), times in ISO 8601
// local time with the UTC offset ("2004-03-05T15:07:00+01:00"), empty where none. Text
// cells a spreadsheet would run as a formula start with a single quote. After the records,
// the report's seal lines ("Records sealed: 4211 3f2a-9c1e-77b0-d402"), one cell each.
std::string CsvHeader();
std::string CsvRow(const ReportRecord& record, const std::string& units, double asOf = 0);

// Writes the CSV file (UTF-8); `progress` is asked every few hundred records. Returns
// false when cancelled. Raises VbError when the file cannot be written.
bool ExportCsv(const std::string& path, const std::vector<ReportRecord>& records, const std::string& units,
               const PageProgress& progress = {}, double asOf = 0,
               const std::vector<std::string>& sealLines = {});

// Writes the report's pages as PDF (the same pages as printing). Returns false when
// cancelled; raises VbError when the file cannot be written.
bool ExportPdf(const std::string& path, const std::vector<ReportLine>& lines,
               const PageProgress& progress = {});
// The same for another document printed as the report is, under its own title.
bool ExportPagesPdf(const std::string& path, const std::vector<ReportLine>& lines, const QString& title,
                    const PageProgress& progress = {});

// A text cell of a CSV file: quoted when it holds a separator, a quote or a line break
// (RFC 4180); a cell a spreadsheet would run as a formula (=, +, -, @, or a tab or
// carriage return first) gets a leading single quote inside its quotes.
std::string CsvField(const std::string& text);

} // namespace velmora::ui
