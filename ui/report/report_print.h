// Printing a shift report: to the system's default printer without a dialog; when there
// is no default printer, or printing fails, the same pages go to a new PDF file in
// <store folder>/Reports and the status log says where. A printed report is the site's
// record for its inspectors, so it is never silently lost.
#pragma once

#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/seam.h"
#include "views/report_lines.h"

namespace velmora::ui {

// The system's printers as the report sees them.
class PrinterSource {
  public:
    virtual ~PrinterSource() = default;
    // The default printer, ready to print; nullptr when the machine has none.
    virtual std::unique_ptr<QPrinter> DefaultPrinter() = 0;
};

// The folder the PDF copies go to: the program's store folder + "/Reports".
std::string ReportPdfFolder();

// "2004-03-05 Shift 2.pdf": day and shift at a glance, sorted by day.
std::string ReportPdfName(int16_t shift, double day, int copy);

// Where the pages of a print went.
struct PrintOutcome {
    bool printed = false; // the default printer took the job
    std::string pdf;      // the PDF file written instead ("" when none)
};

// A document that goes to the default printer, or to a new PDF file when it cannot.
struct PrintJob {
    std::string what;                              // "the shift report", for the status log
    std::function<std::string(int copy)> pdfName;  // "<name>.pdf", "<name> (2).pdf", ...; copy 1 names the print job
    std::function<void(QPdfWriter&)> preparePdf;   // page size, margins, title of the PDF
    std::function<bool(QPagedPaintDevice&)> paint; // every page; false when nothing could be painted
};

// The job's pages to the default printer; when there is none or printing fails, to a new
// PDF in ReportPdfFolder(), named in one status-log line. Failures are reported under `proc`.
PrintOutcome PrintOrSavePdf(const PrintJob& job, const char* proc);

// The job's pages as a new PDF file in `folder` (made if needed), never over an earlier
// file: the first free pdfName(copy) wins. The file takes its name only once complete. Returns its path;
// raises VbError when the folder or the file cannot be made or written.
std::string WriteNewPdf(const PrintJob& job, const std::string& folder);

// Prints `lines` (the report of `shift` on `day`). Failures on the way are reported under
// `proc`; a PDF written instead is named in one status-log line.
PrintOutcome PrintReportLines(const std::vector<ReportLine>& lines, int16_t shift, double day,
                              const char* proc);

// Writes the pages to a new PDF file in `folder`, never over an earlier one; returns
// its path. Raises VbError when the folder or the file cannot be made.
std::string WriteReportPdf(const std::vector<ReportLine>& lines, int16_t shift, double day,
                           const std::string& folder);

} // namespace velmora::ui

namespace velmora {
template <> ui::PrinterSource& Seam<ui::PrinterSource>::Default();
} // namespace velmora
