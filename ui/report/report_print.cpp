#include "ui/report/report_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/paths.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/logs.h"
#include "support/report_ledger.h"
#include "ui/report/report_pages.h"
#include "ui/report/report_print_testing.h"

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

namespace {
std::function<void()> g_beforePdfTakesName;
} // namespace

namespace report_print_testing {
void SetBeforePdfTakesNameHook(std::function<void()> hook) {
    g_beforePdfTakesName = std::move(hook);
}
} // namespace report_print_testing

std::string ReportPdfFolder() {
    return ReportsFolder();
}

std::string ReportPdfName(int16_t shift, double day, int copy) {
    std::string name = FormatDate(day, "yyyy-mm-dd") + " Shift " + std::to_string(shift);
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + ".pdf";
}

namespace {

// Durable before it takes a name: a report that has its name is complete.
bool SyncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives the complete file `part` the name `name`, never over an existing file. False when
// that name is taken; raises VbError when the file cannot be named at all.
bool TakeName(const QString& part, const QString& name) {
    const QByteArray from = QFile::encodeName(part);
    const QByteArray to = QFile::encodeName(name);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw VbError(errno == ENOSPC ? kErrDiskFull : kErrPermissionDenied);
    // A file system without an exclusive rename: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST) return false;
    throw VbError(kErrPermissionDenied);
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
    if (!QDir().mkpath(QString::fromStdString(folder))) throw VbError(kErrPathNotFound);
    // The pages go to a hidden temporary file and take a report's name only once they are
    // complete and on disk: a program killed, or a disk filled, while writing leaves no
    // truncated report under that name (a missed automatic report is made at the next start).
    QTemporaryFile part(QString::fromStdString(folder + "/" + kPartialPdfPrefix + "XXXXXX.part"));
    if (!part.open())
        throw VbError(QFileInfo::exists(QString::fromStdString(folder)) ? kErrPermissionDenied
                                                                        : kErrPathNotFound);
    // A temporary file is the owner's alone; the report is a file like any other, readable
    // (and in a shared folder writable) as the process's file mode mask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(part.handle(), 0666 & ~mask);
    bool painted = false;
    {
        QPdfWriter pdf(&part);
        job.preparePdf(pdf);
        painted = job.paint(pdf);
    }
    part.close();
    if (!painted || part.error() != QFileDevice::NoError || !SyncFile(part.fileName()))
        throw VbError(kErrDeviceIO);
    if (g_beforePdfTakesName) g_beforePdfTakesName();
    // An earlier copy of the same print is a record too: the first free name wins, and the
    // exclusive rename makes taking the name and placing the file one step.
    for (int copy = 1; copy <= 9999; ++copy) {
        const QString name = QString::fromStdString(folder + "/" + job.pdfName(copy));
        if (TakeName(part.fileName(), name)) {
            SyncFolder(folder);
            return name.toStdString();
        }
    }
    throw VbError(kErrPathFileAccess);
}

PrintOutcome PrintOrSavePdf(const PrintJob& job, const char* proc) {
    PrintOutcome outcome;
    std::string why = "no default printer";
    std::unique_ptr<QPrinter> printer;
    Step(proc, [&] { printer = Seam<PrinterSource>::Get().DefaultPrinter(); });
    if (printer) {
        Step(proc, [&] {
            printer->setDocName(QString::fromStdString(job.pdfName(1)).chopped(4));
            // A printer that prints to a file writes it beside its name first, as the PDF
            // copies are written: the file under that name is always a whole report.
            const QString target = printer->outputFileName();
            const QString part = target + QStringLiteral(".part");
            if (!target.isEmpty()) printer->setOutputFileName(part);
            outcome.printed = job.paint(*printer) && printer->printerState() != QPrinter::Error &&
                              printer->printerState() != QPrinter::Aborted;
            if (target.isEmpty()) return;
            printer->setOutputFileName(target);
            const QByteArray from = QFile::encodeName(part), to = QFile::encodeName(target);
            if (outcome.printed && SyncFile(part) && std::rename(from.constData(), to.constData()) == 0) {
                SyncFolder(QFileInfo(target).absolutePath().toStdString());
            } else {
                outcome.printed = false;
                QFile::remove(part);
            }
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
