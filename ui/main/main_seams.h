// The core's seams bound to the main window: message boxes, hourglass and close request
// (QtUi), and the display model rendered on frmMain. Installed for the object's lifetime.
#pragma once

#include "engine/display.h"
#include "ui/qt_ui.h"

namespace velmora::ui {

class FrmMain;

class MainDisplay final : public DisplaySeam {
  public:
    explicit MainDisplay(FrmMain& main) : main_(main) {}
    void Changed() override;
    void UpdateSensorFrame() override;

  private:
    FrmMain& main_;
};

class MainWindowSeams {
  public:
    explicit MainWindowSeams(FrmMain& main);
    MainWindowSeams(const MainWindowSeams&) = delete;
    MainWindowSeams& operator=(const MainWindowSeams&) = delete;

    QtUi& Ui() { return ui_; }

  private:
    QtUi ui_;
    MainDisplay display_;
    Seam<UiSeam>::Guard uiGuard_;
    Seam<DisplaySeam>::Guard displayGuard_;
};

} // namespace velmora::ui
