// The one report window of the program: loaded on first use, reused while it is open,
// unloaded when it closes. It serves the main window's "Reports", the report-only start
// and the automatic print at the end of a shift (the run control's ShiftReportPrinter).
#pragma once

#include <QPointer>
#include <cstdint>

#include "engine/display.h"
#include "engine/runcontrol.h"
#include "ui/report/frm_report.h"

namespace velmora::ui {

class ReportWindow final : public ShiftReportPrinter {
  public:
    ReportWindow() = default;
    ~ReportWindow() override;
    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    ReportWindowHooks& Hooks() { return hooks_; }

    // The loaded window, nullptr when it is not loaded.
    FrmReport* Loaded() const { return frm_; }
    // Loads the window if needed.
    FrmReport& Load();
    // Unloads the window (see FrmReport::Unload); nothing when it is not loaded. In
    // report-only mode the window is the program's only one, and unloading it ends the
    // program.
    void Unload();

    // ReportDate := reportDate, then SetReport(shift): "Reports" on the main window and
    // the report-only start.
    void Open(double reportDate, int16_t shift);

    // CloseFrmReport: unloads the window; in report-only mode this ends the program.
    void CloseFrmReport();

    // The end of a shift occurrence with automatic printing on: the ended shift's report
    // of `reportDay` from the program's store folder, printed, then the window unloaded,
    // also when the user had it open (in report-only mode it stays: it is the program).
    // The shift-report ledger says "due" before and "made" once the report is complete.
    // Runs inside the tick; nothing in it is modal.
    void PrintShiftReport(int16_t shift, double reportDay) override;

  private:
    ReportWindowHooks hooks_;
    QPointer<FrmReport> frm_;
};

// The display seam for a program with a report window: whatever was installed before
// still renders the main window, and the report window follows the password level.
class ReportDisplay final : public DisplaySeam {
  public:
    explicit ReportDisplay(ReportWindow& window);
    void Changed() override;
    void UpdateSensorFrame() override;

  private:
    ReportWindow& window_;
    DisplaySeam* previous_;
    Seam<DisplaySeam>::Guard guard_;
};

} // namespace velmora::ui
