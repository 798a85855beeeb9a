/*
 * Keeps the one FrmTrend behind a QPointer and decides when it must be read again. Current gathers
 * a Shown snapshot: the selection, its occurrence, the clock's minute and the minute-sequence
 * marker. Read stores that snapshot and loads the series, and Refresh calls Read only when a fresh
 * snapshot differs from the stored one.
 */
#include "ui/trend/trend_window.h"

#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora::ui {

namespace {
constexpr const char* kRead = "frmTrend.Refresh";
}

TrendWindow::TrendWindow(std::function<TrendSelection()> selection) : selection_(std::move(selection)) {}

TrendWindow::~TrendWindow() {
    // The QPointer reads null once the form has been destroyed, and deleting null does nothing.
    delete frm_.data();
}

TrendWindow::Shown TrendWindow::Current() const {
    Shown s;
    const TrendSelection sel = selection_ ? selection_() : TrendSelection{};
    const double now = Now();
    const TrendOccurrence o = ShownOccurrence(sel.shift, now);
    s.sensor = sel.sensor;
    s.shift = sel.shift;
    s.start = o.start;
    s.stop = o.stop;
    s.minute = RealMinute(ReadClock().utc);
    s.lastMinute = LastMinute;
    return s;
}

void TrendWindow::Read(const Shown& now) {
    shown_ = now;
    TrendSeries series = LoadTrendSeries(now.sensor, now.shift, Now(), kRead);
    frm_->ShowSeries(std::move(series));
}

void TrendWindow::Open() {
    Step("frmTrend.Open", [&] {
        if (!frm_) frm_ = new FrmTrend;
        Read(Current());
        frm_->show();
        frm_->raise();
        frm_->activateWindow();
    });
}

void TrendWindow::Refresh() {
    if (!frm_ || !frm_->isVisible()) return;
    Step(kRead, [&] {
        const Shown now = Current();
        // Equal snapshots mean nothing shown has moved on, so no query runs.
        if (now != shown_) Read(now);
    });
}

} // namespace velmora::ui
