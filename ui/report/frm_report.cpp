/*
 * Runs the report window: a main window whose client surface re-places the controls on every
 * resize, a grid fed by ReportModel, four shift panels whose green one is the chosen shift, and
 * labels holding the report's date and folder. UpdateReport is the hub. It reads reportDate_, the
 * panels and the folder label, saves the folder into GeneralSetup, reads the day's records and
 * refills the grid and records_, which printing and exporting then use. Handlers run inside
 * Handle, whose counter busy_ lets Unload hide the window at once but defer its deletion until the
 * last running handler ends.
 */
#include "ui/report/frm_report.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>

#include "app/password.h"
#include "db/config_db.h"
#include "engine/audit.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "host/host_app.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/report_date.h"
#include "support/utils.h"
#include "ui/layout.h"
#include "ui/panel3d.h"
#include "ui/pictures.h"
#include "ui/report/frm_calendar.h"
#include "ui/report/frm_report_layout.h"
#include "ui/report/report_export.h"
#include "ui/report/report_notes.h"
#include "ui/report/report_model.h"
#include "ui/support_info.h"
#include "ui/twips.h"
#include "ui/wincolour.h"

namespace velmora::ui {

namespace {

// The grid's column-width unit is 120 twips: the report's one column of 57.6 units
// nearly fills the 6990-twip grid.
constexpr double kColumnUnitTwips = 120.0;
constexpr double kReportColumnUnits = 57.6;
// The resize rules count in the window's outer size; the design's frame around the
// client area was 120 twips across and 720 down (title bar, menu bar, borders). The
// controls are placed from the client area plus that frame, so they keep their places
// whatever frame the desktop draws.
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 720;
// Example: the surface's minimum is 4880 by 4280 twips, so the outer size never drops below 5000
// in either direction.
constexpr int kMinimumOuterTwips = 5000;
// Exports this long show a progress dialog that can cancel them.
constexpr int kProgressAfterMs = 400;

} // namespace

// The window's client area; its size drives the layout.
class ReportSurface final : public QWidget {
  public:
    explicit ReportSurface(FrmReport* owner) : QWidget(owner), owner_(owner) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The base handler runs first, so the surface already has its new size when Relayout reads
        // it.
        owner_->Relayout();
    }

  private:
    FrmReport* owner_;
};

// Marks a handler of the window as running: an unload meanwhile only hides the window,
// and the handler's end deletes it.
class FrmReport::Handling {
  public:
    // Handling objects nest: each adds one to busy_, and only the last to end deletes a window
    // that was unloaded meanwhile. Example: an Unload while a handler's dialog is open sets
    // deleteWhenIdle_; when that handler's Handling ends, busy_ drops from 1 to 0 and deleteLater
    // runs.
    explicit Handling(FrmReport& f) : f_(f) { ++f_.busy_; }
    ~Handling() {
        if (--f_.busy_ == 0 && f_.deleteWhenIdle_) f_.deleteLater();
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

  private:
    FrmReport& f_;
};

template <class F> void FrmReport::Handle(const char* tag, F&& step) {
    Handling handling(*this);
    Step(tag, std::forward<F>(step));
}

FrmReport::FrmReport(const ReportWindowHooks& hooks, std::function<void()> close)
    : hooks_(hooks), close_(std::move(close)) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QString::fromUtf8(kFrmReportLayout[0].caption));
    constexpr const char* load = "frmReport.Load";
    // Order matters: the menus must exist before RenderPassword sets one visible, the size must
    // include the menu bar before CenterForm measures it, and the grid and model must exist before
    // ShowLines fills them.
    Step(load, [&] { BuildControls(); });
    Step(load, [&] { BuildMenus(); });
    Step(load, [&] {
        const QSize client = FormClientSize(kFrmReportLayout);
        // FormClientSize is the design's client area; the menu bar's height is added so the
        // surface keeps that size below it.
        resize(client.width(), client.height() + menuBar()->sizeHint().height());
    });
    Step(load, [&] { CenterForm(*this); });
    Step(load, [&] {
        if (hooks_.icon) setWindowIcon(hooks_.icon());
    });
    Step(load, [&] {
        // SetLogo scales to the image label's size, so the controls must be built first.
        SetLogo(BuiltInLogo()); // until a velmoraii.jpg in the program folder replaces it
        if (const std::string logo = FindFileAnyCase(ProgramFolder(), "velmoraii.jpg"); !logo.empty()) {
            QPixmap picture;
            if (picture.load(QString::fromStdString(logo))) SetLogo(picture);
        }
    });
    // Loading is no operator activity: the automatic print at a shift's end loads the
    // window too. The user's own opening counts (ReportWindow::Open).
    Step(load, [&] { ShowPasswordLevel(); });
    Step(load, [&] { RenderPassword(); });
    Step(load, [&] {
        if (ReportOnlyMode) SetCaption(cmdClose_, QStringLiteral("Exit"));
    });
    // The first panel, shift 1, starts selected.
    Step(load, [&] { SelectPanel(0); });
    Step(load, [&] { SetCaption(lblPath_, QString::fromStdString(GeneralSetup.ReportPath)); });
    Step(load, [&] { ShowLines(HeadingLines(GeneralSetup.ClientName, kUpdateReport)); });
}

FrmReport::~FrmReport() = default;

void FrmReport::BuildControls() {
    // The surface is the central widget, so its resizes, not the window's, drive Relayout.
    auto* surface = new ReportSurface(this);
    surface->setObjectName(QStringLiteral("frmReportSurface"));
    setCentralWidget(surface);
    surface->setMinimumSize(Twips(kMinimumOuterTwips - kFrameWidthTwips),
                            Twips(kMinimumOuterTwips - kFrameHeightTwips));
    model_ = new ReportModel(this);
    const BuiltLayout built =
        BuildLayout(surface, kFrmReportLayout, [this](const ControlSpec& c, QWidget* p) -> QWidget* {
            const QLatin1String name(c.name);
            if (name == QLatin1String("imgVelmoraII")) {
                auto* image = new QLabel(p);
                image->setAlignment(Qt::AlignCenter);
                return image;
            }
            if (name != QLatin1String("spdReport")) return nullptr;
            auto* grid = new QTableView(p);
            // The grid reads from model_, which is created just before the factory runs.
            grid->setModel(model_);
            // Hidden headers and grid lines, with read-only whole-row selection, make the grid
            // read as one printed column.
            grid->horizontalHeader()->hide();
            grid->verticalHeader()->hide();
            grid->setShowGrid(false);
            grid->setWordWrap(false);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // Nine thousand lines for a large site: fixed heights spare measuring every row.
            grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
            grid->horizontalHeader()->setDefaultSectionSize(
                TwipsToPixels(static_cast<int>(kReportColumnUnits * kColumnUnitTwips), ScreenLogicalDpi()));
            return grid;
        });
    fraReport_ = built.Widget(QStringLiteral("fraReport"));
    pnlVelmoraII_ = built.Get<Panel3D>("pnlVelmoraII");
    imgVelmoraII_ = built.Get<QLabel>("imgVelmoraII");
    // Panel i stands for shift i + 1 in ClickShiftPanel and SelectedShift.
    for (int i = 0; i < 4; ++i) {
        Panel3D* p = built.Get<Panel3D>(QStringLiteral("pnlShift_%1").arg(i).toLatin1().constData());
        connect(p, &Panel3D::clicked, this, [this, i] { ClickShiftPanel(i); });
        pnlShift_[static_cast<size_t>(i)] = p;
    }
    lblDate_ = built.Get<QLabel>("lblDate");
    lblPath_ = built.Get<QLabel>("lblPath");
    for (QLabel* l : {lblDate_, lblPath_}) {
        l->setFrameShape(QFrame::Box);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    cmdDate_ = built.Get<QPushButton>("cmdDate");
    cmdPath_ = built.Get<QPushButton>("cmdPath");
    pnlReport_ = built.Get<Panel3D>("pnlReport");
    pnlReport_->SetBevelOuter(Panel3D::Inset);
    spdReport_ = built.Get<QTableView>("spdReport");
    cmdPrint_ = built.Get<QPushButton>("cmdPrint");
    cmdClose_ = built.Get<QPushButton>("cmdClose");
    connect(cmdDate_, &QPushButton::clicked, this, [this] { SetDateClicked(); });
    connect(cmdPath_, &QPushButton::clicked, this, [this] { SetPathClicked(); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { PrintClicked("cmdPrint"); });
    // Running close_ inside Handle means an unload it triggers only hides the window until this
    // lambda returns.
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        Handle("frmReport.cmdClose", [&] {
            if (close_) close_();
        });
    });
}

void FrmReport::BuildMenus() {
    menus_ = BuildWindowMenus(
        menuBar(), kFrmReportMenus,
        {.step = [this](const char* procedure, const std::function<void()>& handler) { Handle(procedure, handler); },
         .options = &hooks_,
         .help = hooks_.helpMenu,
         .own = {
             {"mnuFilePrint", [this](bool) { PrintClicked("frmReport.mnuFilePrint.Click"); }},
             {"mnuFileExport", [this](bool) { ExportClicked(); }},
             {"mnuFileVerify", [this](bool) { VerifyClicked(); }},
             {"mnuFileExit",
              [this](bool) {
                  if (close_) close_();
              }},
         }});
}

// The title falls back to the layout's caption when Display.ReportCaption is empty; the password
// setup menu follows Display's flag.
void FrmReport::RenderPassword() {
    setWindowTitle(QString::fromStdString(
        Display.ReportCaption.empty() ? std::string(kFrmReportLayout[0].caption) : Display.ReportCaption));
    menus_.SetVisible(kMenuPasswordSetup, Display.PasswordSetupMenuVisible);
}

void FrmReport::SetLogo(const QPixmap& picture) {
    imgVelmoraII_->setPixmap(
        picture.scaled(imgVelmoraII_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgVelmoraII_->setVisible(true);
}

void FrmReport::Relayout() {
    Step("frmReport.Resize", [&] {
        // Guards against resizes that arrive before BuildControls has set fraReport_, and skips a
        // minimized window.
        if (isMinimized() || !fraReport_) return;
        const QWidget* surface = centralWidget();
        // Example: a surface of 6000 by 5000 twips gives W 6120 and H 5720. The frame is then 5910
        // by 4910, the buttons sit at y 4490 with Print at x 2045 and Close at 3160, the panel is
        // 5550 by 2435 and the grid 5370 by 2255. The 5000 floor keeps every size positive.
        const int W = std::max(kMinimumOuterTwips, TwipsOf(surface->width()) + kFrameWidthTwips);
        const int H = std::max(kMinimumOuterTwips, TwipsOf(surface->height()) + kFrameHeightTwips);
        fraReport_->setGeometry(TwipsRect(45, 45, W - 210, H - 810));
        cmdPrint_->setGeometry(TwipsRect(W / 2 - 100 - 915, H - 1230, 915, 330));
        cmdClose_->setGeometry(TwipsRect(W / 2 + 100, H - 1230, 915, 330));
        pnlReport_->setGeometry(TwipsRect(180, 1980, W - 570, H - 3285));
        spdReport_->setGeometry(TwipsRect(90, 90, W - 750, H - 3465));
    });
}

// An index outside 0 to 3, as for shift 0, leaves every panel red and raised.
void FrmReport::SelectPanel(int index) {
    for (int k = 0; k < 4; ++k) {
        Panel3D* p = pnlShift_[static_cast<size_t>(k)];
        p->SetBackColor(k == index ? kColourGreen : kColourRed);
        p->SetBevelOuter(k == index ? Panel3D::Inset : Panel3D::Raised);
    }
}

// The shift is read back from the panel colours: the first green panel k gives shift k + 1, and
// none gives 0, so SelectPanel(shift - 1) and this round-trip.
int16_t FrmReport::SelectedShift() const {
    for (int k = 0; k < 4; ++k) {
        const Panel3D* p = pnlShift_[static_cast<size_t>(k)];
        if (p && p->HasBackColor() && p->BackColor() == kColourGreen) return static_cast<int16_t>(k + 1);
    }
    return 0;
}

void FrmReport::ClickShiftPanel(int index) {
    Handle("frmReport.pnlShift", [&] {
        SelectPanel(index);
        UpdateReport();
    });
}

QString FrmReport::PathText() const {
    return lblPath_->text();
}

QString FrmReport::DateText() const {
    return lblDate_->text();
}

void FrmReport::ShowLines(std::vector<ReportLine> lines) {
    // The seal lines at the end may be longer than the report's own (a running occurrence,
    // several occurrences): the column widens so that none is cut short, which would hide
    // the very seal it names. Only those few lines are measured, never the records'.
    const int standard = TwipsToPixels(static_cast<int>(kReportColumnUnits * kColumnUnitTwips), ScreenLogicalDpi());
    int width = standard;
    const QFontMetrics metrics(spdReport_->font());
    // Walking back from the end, blank lines do not stop the scan; the first other line does.
    for (auto it = lines.rbegin(); it != lines.rend() && (it->text.empty() || IsSealLine(*it)); ++it)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(it->text)) + 2 * metrics.averageCharWidth());
    model_->SetLines(std::move(lines));
    spdReport_->horizontalHeader()->resizeSection(0, width);
}

void FrmReport::SetReport(int16_t shift) {
    constexpr const char* N = "SetReport";
    Handling handling(*this);
    // SetReport always reads from the program folder's Velmora subfolder, whatever path the label
    // held.
    Step(N, [&] { SetCaption(lblPath_, QString::fromStdString(ProgramFolder() + "/Velmora")); });
    Step(N, [&] { SelectPanel(shift - 1); }); // shift 0: no panel selected
    Step(N, [&] { UpdateReport(); });
    Step(N, [&] {
        // An unload during the update leaves the window hidden.
        if (!unloaded_) {
            show();
            raise();
            activateWindow();
        }
    });
}

void FrmReport::UpdateReport() {
    constexpr const char* N = "UpdateReport";
    double d = 0;
    Step(N, [&] { d = reportDate_; });
    // The label is rewritten from reportDate_; GetReportDate reads it back when the calendar
    // opens.
    Step(N, [&] { SetCaption(lblDate_, QString::fromStdString(LongReportDate(d))); });
    // The folder is saved into GeneralSetup before reading, so it persists even when no file is
    // found.
    Step(N, [&] { GeneralSetup.ReportPath = lblPath_->text().toStdString(); });
    Step(N, [&] { SaveGenSetup(); });
    const int16_t s = SelectedShift();
    // Records are cleared first, so a missing file leaves none for exporting.
    records_.clear();
    std::string file;
    Step(N, [&] { file = FindFileAnyCase(lblPath_->text().toStdString(), ReportFileName(d)); });
    if (file.empty()) {
        ShowLines(HeadingLines(GeneralSetup.ClientName, kFileNotFound));
        return;
    }
    ReportQuery query = ReadReportRecords(file, s, d, N);
    ShowLines(ReportLines(GeneralSetup.ClientName, query));
    // The records are moved only after ReportLines has read the query.
    records_ = std::move(query.records);
}

namespace {
// The occurrence a report shows, as the audit trail names it.
std::string ReportSubject(int16_t shift, double day) {
    // Example: shift 2 gives "Shift 2 of " followed by the day as dd/mm/yyyy; DateOnly drops the
    // time of day.
    return "Shift " + std::to_string(shift) + " of " + FormatDate(DateOnly(day), "dd/mm/yyyy");
}
} // namespace

PrintOutcome FrmReport::PrintReport(const char* tag) {
    PrintOutcome outcome;
    Step(tag,
         [&] { outcome = PrintReportLines(model_->Lines(), SelectedShift(), DateOnly(reportDate_), tag); });
    Step(tag, [&] {
        // A printout is audited against "printer", a PDF saved instead is audited against its
        // path, and nothing is audited when neither came out.
        if (outcome.printed)
            NoteAudit("Report printed", ReportSubject(SelectedShift(), reportDate_), "", "printer");
        else if (!outcome.pdf.empty())
            NoteAudit("Report printed", ReportSubject(SelectedShift(), reportDate_), "", outcome.pdf);
    });
    return outcome;
}

void FrmReport::PrintClicked(const char* tag) {
    Handle(tag, [&] {
        const PrintOutcome outcome = PrintReport(tag);
        if (outcome.printed) return;
        // The user at the window expects paper: say where the report went instead.
        const std::string text =
            outcome.pdf.empty()
                ? std::string("The report could not be printed.")
                : "There is no printer to print on: the report was saved as" + NL(1) + outcome.pdf;
        Ui().MessageBox(text, kProgramTitle, MsgButtons::OK, MsgIcon::Information);
    });
}

// The calendar starts at the day the label shows.
double FrmReport::GetReportDate() {
    double d = 0;
    Step("GetReportDate", [&] { d = ParseReportDate(lblDate_->text().toStdString()); });
    return d;
}

void FrmReport::SetDateClicked() {
    Handle("frmReport.cmdDate", [&] {
        const double d = GetReportDate();
        if (!calendar_) {
            // The calendar is made only when none exists, and it is reloaded with the label's day
            // each time it opens.
            calendar_ = new FrmCalendar(
                this,
                [this](double day) {
                    reportDate_ = day;
                    UpdateReport();
                },
                [this](const std::function<void()>& step) {
                    // OnOk runs under a Handling of this window, so an unload while its message
                    // box waits or UpdateReport runs defers deletion until it ends.
                    Handling handling(*this);
                    step();
                });
        }
        calendar_->SetDate(d, lblDate_->text());
        calendar_->show();
        calendar_->raise();
        calendar_->activateWindow();
    });
}

void FrmReport::SetPathClicked() {
    Handle("cmdPath", [&] {
        QFileDialog dialog(this, QStringLiteral("Set Path"), lblPath_->text());
        dialog.setObjectName(QStringLiteral("dlgReport"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Hides the read-only check box; the store files may be spelt Vl... or VL...
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setNameFilter(QStringLiteral("VelmoraII Store Files (VL*.mdb Vl*.mdb)"));
        // Cancel changes nothing and reports nothing.
        if (dialog.exec() != QDialog::Accepted || unloaded_) return;
        // Reached only when the dialog was accepted and the window is still loaded; an Unload
        // meanwhile rejects the dialog.
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return;
        const QString name = chosen.first();
        // Qt gives paths with '/' separators; the part before the last one becomes the folder that
        // the next UpdateReport reads and saves.
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) SetCaption(lblPath_, name.left(slash));
    });
}

void FrmReport::ExportClicked() {
    Handle("frmReport.mnuFileExport.Click", [&] {
        const QString pdfFilter = QStringLiteral("PDF document (*.pdf)");
        const QString csvFilter = QStringLiteral("CSV file (*.csv)");
        QFileDialog dialog(this, QStringLiteral("Export Report"), QString::fromStdString(ExportFolder()));
        dialog.setObjectName(QStringLiteral("dlgExport"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({pdfFilter, csvFilter});
        dialog.selectFile(
            QString::fromStdString(ReportPdfName(SelectedShift(), DateOnly(reportDate_), 1)).chopped(4));
        if (dialog.exec() != QDialog::Accepted || unloaded_ || dialog.selectedFiles().isEmpty()) return;
        QString path = dialog.selectedFiles().first();
        // Example: "a.csv" is CSV and "a.pdf" is PDF whatever the filter. A bare "a" follows the
        // filter and gets its suffix. "a.txt" under the PDF filter is exported as PDF and keeps
        // its name.
        const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ||
                         (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
                          dialog.selectedNameFilter() == csvFilter);
        if (QFileInfo(path).suffix().isEmpty()) path += csv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
        // The report as it is now: a tick may rebuild the window while the export runs.
        const std::vector<ReportRecord> records = records_;
        const double asOf = Now();
        const std::vector<ReportLine> lines = ExportReportLines(model_->Lines(), records, asOf);
        QProgressDialog progress(QStringLiteral("Exporting the report..."), QStringLiteral("Cancel"), 0,
                                 static_cast<int>(csv ? records.size() : lines.size()), this);
        progress.setObjectName(QStringLiteral("dlgExportProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(kProgressAfterMs);
        const auto step = [&](size_t done, size_t) {
            progress.setValue(static_cast<int>(done));
            // The step returns false once Cancel is pressed; only an export that the exporter
            // reports as whole is audited.
            return !progress.wasCanceled();
        };
        try {
            bool whole = false;
            if (csv) {
                whole = ExportCsv(path.toStdString(), records, GeneralSetup.Units, step, asOf,
                                  SealLineTexts(lines));
            } else {
                whole = ExportPdf(path.toStdString(), lines, step);
            }
            if (whole) NoteAudit("Report exported", ReportSubject(SelectedShift(), reportDate_), "", path.toStdString());
            // The folder is remembered even when the export stopped short.
            RememberExportFolder(path.toStdString());
        } catch (...) {
            // The user asked for this file and waits for it: say it is not there.
            const VbError e = CurrentError();
            Ui().MessageBox("The report could not be saved as " + path.toStdString() + "." + NL(2) +
                                e.Description(),
                            kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation);
            // The error is rethrown after the box, so the enclosing Step still sees it.
            throw;
        }
    });
}

void FrmReport::VerifyClicked() {
    Handle("frmReport.mnuFileVerify.Click", [&] {
        // Nothing happens unless CheckPasswordLevel(2, false) passes.
        if (!CheckPasswordLevel(2, false)) return;
        // One check at a time: two would only read the same files twice as slowly.
        if (verify_ && verify_->Running()) {
            verify_->raise();
            verify_->activateWindow();
            return;
        }
        // A finished check's window is closed before a new one starts on the folder the label
        // shows.
        if (verify_) verify_->close();
        verify_ = new FrmVerify(this, lblPath_->text());
        verify_->show();
        verify_->Start(VerifyToolPath());
    });
}

void FrmReport::Unload() {
    // A second unload does nothing.
    if (unloaded_) return;
    unloaded_ = true;
    // A check of this window's folder ends with the window, shown or not.
    if (verify_) verify_->close();
    // A dialog waiting inside one of this window's handlers returns now; the handler
    // sees the window unloaded and stops.
    for (QDialog* d : findChildren<QDialog*>()) {
        if (d->isVisible()) d->reject();
    }
    hide();
    // Inside a handler the deletion waits for the last Handling to end; otherwise it happens from
    // the event loop.
    if (busy_ > 0) {
        deleteWhenIdle_ = true;
    } else {
        deleteLater();
    }
}

void FrmReport::closeEvent(QCloseEvent* event) {
    // Once the window is unloaded, a close goes through; before that the owner decides, and its
    // close_ may unload the window.
    if (unloaded_) {
        event->accept();
        return;
    }
    // The close box is CloseFrmReport: the owner unloads the window (and in report-only
    // mode ends the program).
    event->ignore();
    Handle("frmReport.CloseFrmReport", [&] {
        if (close_) close_();
    });
}

} // namespace velmora::ui
