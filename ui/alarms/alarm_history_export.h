// The alarm history as files and paper: the shown lines as CSV for a spreadsheet, and the
// document of views/alarm_history.h as PDF or on the printer, through the shift report's
// pages, PDF writer and printing path. A file is written completely or not at all.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/report/report_pages.h"
#include "ui/report/report_print.h"
#include "views/alarm_history.h"

namespace velmora::ui {

// The pages' footer and the PDF's title.
inline const QString kAlarmHistoryPagesTitle = QStringLiteral("VelmoraII Alarm History");

// The header row, then one row per entry: the time as logged (ISO 8601 with its UTC
// offset), sensor number and name, shift, figure, value, limit, state, event, password
// level, user, reason, end of shelving. A field the log leaves as "-" (or an older line
// lacks) is an empty cell; text cells are quoted as the report's export quotes them.
std::string AlarmCsvHeader();
std::string AlarmCsvRow(const AlarmHistory& history, uint32_t entry, std::string_view line);

// Writes the rows of `shown` in their order; `progress` is asked every few hundred rows.
// False when cancelled; raises VbError when the file cannot be written.
bool ExportAlarmCsv(const std::string& path, const AlarmHistory& history, const std::vector<uint32_t>& shown,
                    const PageProgress& progress = {});

// "Alarm History 2026-03-01 to 2026-03-07.pdf", "... (2).pdf" for later copies.
std::string AlarmHistoryPdfName(const std::string& firstDay, const std::string& lastDay, int copy);

// The document to the default printer, else to a new PDF in ReportPdfFolder() (the status
// log says where); failures are reported under `proc`.
PrintOutcome PrintAlarmHistory(const std::vector<ReportLine>& lines, const std::string& firstDay,
                               const std::string& lastDay, const char* proc);

} // namespace velmora::ui
