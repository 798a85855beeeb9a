#include "ui/report/report_window.h"

#include "app/password.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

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
}

void ReportWindow::Open(double reportDate, int16_t shift) {
    // Asked for by the operator, so the password time-out starts again.
    Step("frmReport.Open", [] { LastActivityTime = Now(); });
    FrmReport& f = Load();
    f.SetReportDate(reportDate);
    f.SetReport(shift);
}

void ReportWindow::CloseFrmReport() {
    constexpr const char* N = "frmReport.CloseFrmReport";
    Step(N, [&] { Unload(); });
    Step(N, [&] {
        if (ReportOnlyMode && hooks_.endProgram) hooks_.endProgram();
    });
}

void ReportWindow::PrintShiftReport(int16_t shift, double reportDay) {
    constexpr const char* N = "PrintReport";
    Step(N, [&] {
        FrmReport& f = Load();
        f.SetReportDate(reportDay);
        f.SetReport(shift);
        f.PrintReport();
    });
    Step(N, [&] { Unload(); });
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
