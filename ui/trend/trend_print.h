// The trend on paper: one landscape page with a heading (site, sensor, shift and its
// occurrence, the figures and the limits) above the chart as the window paints it.
// Printing goes to the system's default printer without a dialog, and when there is none
// or it fails, to a new PDF file in the reports folder (as a shift report does); the PDF
// button writes the page to a file the user picked, completely or not at all.
#pragma once

#include <QPagedPaintDevice>
#include <QStringList>
#include <string>

#include "ui/report/report_print.h"
#include "views/trend_series.h"

namespace velmora::ui {

// The heading lines: "XYZ Corporation - Trend", sensor and shift with the occurrence's
// start and stop, the figures with their methods, and the latest values and limits.
QStringList TrendHeading(const TrendSeries& series);

// Paints the page onto `device` (set to landscape here). False when the painter could not
// start on the device.
bool PaintTrendPage(QPagedPaintDevice& device, const TrendSeries& series);

// "2004-03-05 Shift 1 Sensor 2 Trend.pdf" (the occurrence's start day), "... (2).pdf" for
// later copies.
std::string TrendPdfName(const TrendSeries& series, int copy);

// The page to the default printer, else to a new PDF in ReportPdfFolder(); failures are
// reported under `proc`, a PDF written instead is named in one status-log line.
PrintOutcome PrintTrend(const TrendSeries& series, const char* proc);

// The page as a PDF file at `path`, written through a temporary file that replaces `path`
// only once complete. Raises VbError when it cannot be written.
void ExportTrendPdf(const std::string& path, const TrendSeries& series);

} // namespace velmora::ui
