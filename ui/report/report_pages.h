// A shift report on paper: every line of the report as text (never a picture of the
// grid), portrait, no grid lines or border, and a centred footer on every page:
// "VelmoraII Shift Report - <row 4> - Page <n>". The same pages go to a printer or a PDF.
#pragma once

#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "views/report_lines.h"

namespace velmora::ui {

// "VelmoraII Shift Report - " + status line + " - Page " + page.
QString ReportFooter(const std::string& statusLine, int page);

// Called after each page with the number of lines done; false cancels the rest.
using PageProgress = std::function<bool(size_t linesDone, size_t linesTotal)>;

// Paints `lines` onto `device` (already set to portrait), starting new pages as they
// fill. Returns the number of pages, or 0 when the painter could not start on the
// device or the progress callback cancelled. A line too wide for the page wraps.
int PaintReportPages(QPagedPaintDevice& device, const std::vector<ReportLine>& lines,
                     const PageProgress& progress = {});

// A4 portrait with the report's margins, titled as a shift report.
void PrepareReportPdf(QPdfWriter& pdf);

// Another document printed as the report is (the alarm history): its own title heads the
// footer ("<title> - " + row 4 + " - Page n") and names the PDF.
int PaintPages(QPagedPaintDevice& device, const std::vector<ReportLine>& lines, const QString& title,
               const PageProgress& progress = {});
void PreparePdf(QPdfWriter& pdf, const QString& title);

} // namespace velmora::ui
