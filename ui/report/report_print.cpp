#include "ui/report/report_print.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinterInfo>

#include "engine/paths.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/logs.h"
#include "ui/report/report_pages.h"

namespace velmora {

namespace {
class SystemPrinters final : public ui::PrinterSource {
  public:
    std::unique_ptr<QPrinter> DefaultPrinter() override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};
} // namespace

template <> ui::PrinterSource& Seam<ui::PrinterSource>::Default() {
    static SystemPrinters printers;
    return printers;
}

} // namespace velmora

namespace velmora::ui {

std::string ReportPdfFolder() {
    return ProgramFolder() + "/Velmora/Reports";
}

std::string ReportPdfName(int16_t shift, double day, int copy) {
    std::string name = FormatDate(day, "yyyy-mm-dd") + " Shift " + std::to_string(shift);
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + ".pdf";
}

namespace {

// Opens, for writing, the first of name(1), name(2), ... in `folder` that does not exist.
void OpenNewNumberedFile(QFile& file, const std::string& folder, const std::function<std::string(int)>& name) {
    if (!QDir().mkpath(QString::fromStdString(folder))) throw VbError(kErrPathNotFound);
    // An earlier copy of the same print is a record too: the first free name wins, and
    // opening with NewOnly makes taking the name and creating the file one step.
    for (int copy = 1;; ++copy) {
        if (copy > 9999) throw VbError(kErrPathFileAccess);
        file.setFileName(QString::fromStdString(folder + "/" + name(copy)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
        if (!file.exists()) throw VbError(kErrPermissionDenied);
    }
}

PrintJob ReportJob(const std::vector<ReportLine>& lines, int16_t shift, double day) {
    return {"the shift report", [shift, day](int copy) { return ReportPdfName(shift, day, copy); },
            [](QPdfWriter& pdf) { PrepareReportPdf(pdf); },
            [&lines](QPagedPaintDevice& device) {
                device.setPageOrientation(QPageLayout::Portrait);
                return PaintReportPages(device, lines) > 0;
            }};
}

} // namespace

std::string WriteNewPdf(const PrintJob& job, const std::string& folder) {
    QFile file;
    OpenNewNumberedFile(file, folder, job.pdfName);
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        job.preparePdf(pdf);
        painted = job.paint(pdf);
    }
    file.close();
    if (!painted || file.error() != QFileDevice::NoError) {
        file.remove();
        throw VbError(kErrDeviceIO);
    }
    return file.fileName().toStdString();
}

PrintOutcome PrintOrSavePdf(const PrintJob& job, const char* proc) {
    PrintOutcome outcome;
    std::string why = "no default printer";
    std::unique_ptr<QPrinter> printer;
    Step(proc, [&] { printer = Seam<PrinterSource>::Get().DefaultPrinter(); });
    if (printer) {
        Step(proc, [&] {
            printer->setDocName(QString::fromStdString(job.pdfName(1)).chopped(4));
            outcome.printed = job.paint(*printer) && printer->printerState() != QPrinter::Error &&
                              printer->printerState() != QPrinter::Aborted;
        });
        if (!outcome.printed) {
            const std::string name = printer->printerName().toStdString();
            why = "printing to " + (name.empty() ? std::string("the default printer") : name) + " failed";
        }
    }
    if (outcome.printed) return outcome;
    Step(proc, [&] {
        outcome.pdf = WriteNewPdf(job, ReportPdfFolder());
        WriteStatusLog(std::string(proc) + ": " + why + "; " + job.what + " was saved as " + outcome.pdf);
    });
    return outcome;
}

std::string WriteReportPdf(const std::vector<ReportLine>& lines, int16_t shift, double day,
                           const std::string& folder) {
    return WriteNewPdf(ReportJob(lines, shift, day), folder);
}

PrintOutcome PrintReportLines(const std::vector<ReportLine>& lines, int16_t shift, double day,
                              const char* proc) {
    return PrintOrSavePdf(ReportJob(lines, shift, day), proc);
}

} // namespace velmora::ui
