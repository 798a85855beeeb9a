#include "ui/report/report_window.h"

#include "app/password.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "support/report_ledger.h"

namespace velmora::ui {

ReportWindow::~ReportWindow() {
    delete frm_.data();
}

FrmReport& ReportWindow::Load() {
    if (!frm_ || frm_->Unloaded()) frm_ = new FrmReport(hooks_, [this] { CloseFrmReport(); });
    return *frm_;
}

void ReportWindow::Unload() {
    FrmReport* f = frm_;
    frm_ = nullptr;
    if (f) f->Unload();
    // In report-only mode this window is the program's only one: without it the program
    // would run on unseen, so whatever unloads it ends the program.
    if (f && ReportOnlyMode && hooks_.endProgram) hooks_.endProgram();
}

void ReportWindow::Open(double reportDate, int16_t shift) {
    // Asked for by the operator, so the password time-out starts again.
    Step("frmReport.Open", [] { LastActivityTime = Now(); });
    FrmReport& f = Load();
    f.SetReportDate(reportDate);
    f.SetReport(shift);
}

void ReportWindow::CloseFrmReport() {
    Step("frmReport.CloseFrmReport", [&] { Unload(); });
}

void ReportWindow::PrintShiftReport(int16_t shift, double reportDay) {
    constexpr const char* N = "PrintReport";
    // "due" before the first page and "made" once the report is whole: a run that ends in
    // between leaves the report owed, and the next start makes it.
    AppendLedger(LedgerEvent::Due, shift, reportDay);
    PrintOutcome outcome;
    Step(N, [&] {
        FrmReport& f = Load();
        f.SetReportDate(reportDay);
        f.SetReport(shift);
        outcome = f.PrintReport();
    });
    if (outcome.printed || !outcome.pdf.empty())
        AppendLedger(LedgerEvent::Made, shift, reportDay,
                     outcome.printed ? "printed" : "saved as " + outcome.pdf);
    // In report-only mode the window the report was made in is the one the user reads:
    // it stays, showing the ended shift.
    if (!ReportOnlyMode) Step(N, [&] { Unload(); });
}

ReportDisplay::ReportDisplay(ReportWindow& window)
    : window_(window), previous_(Seam<DisplaySeam>::Installed()), guard_(Seam<DisplaySeam>::Install(this)) {}

void ReportDisplay::Changed() {
    if (previous_) previous_->Changed();
    if (FrmReport* f = window_.Loaded()) f->RenderPassword();
}

void ReportDisplay::UpdateSensorFrame() {
    if (previous_) previous_->UpdateSensorFrame();
}

} // namespace velmora::ui
