// frmMain as the start-up sequence and the shut-down decision see it: the window's part
// of the load handler (pictures, placement in twips, showing, the timer) and the close
// handler bound to the one decision point.
#pragma once

#include <functional>

#include "app/shutdown.h"
#include "app/startup.h"

namespace velmora::ui {

class FrmMain;

class FrmMainOps final : public MainWindowOps {
  public:
    explicit FrmMainOps(FrmMain& main) : main_(main) {}

    void ProcessPendingEvents() override;
    void SetLogoPicture(const std::string& path) override;
    void SetIcon(const std::string& path) override;
    Extent ScreenSize() override; // twips
    Extent WindowSize() override; // twips, the outer window with its frame
    void Move(int left, int top) override;
    void Show() override;
    void Hide() override;
    void EnableTimer() override;
    void ResetSensorList() override;
    void SetMainForm() override;
    void OpenReportWindow(double reportDate) override;

  private:
    FrmMain& main_;
};

// Binds frmMain's close (its close box, close() and so every RequestClose, shown or not)
// to FrmMain_Unload, and File > Exit to MnuFileExit_Click. A close the decision accepts
// calls `end`, which ends the program and does not return (the tests pass their own).
void BindShutDown(
    FrmMain& main, std::function<void()> end = [] { EndProgram(); });

} // namespace velmora::ui
