// frmMain: the operator's window. Sensor list, one panel per configured shift, the
// detail panel of the selected sensor and shift, the "Reports" button, a three-field
// status bar and the menus. It holds no data of its own: the selected sensor is the
// selected list line, the selected shift is the panel drawn pressed in (Display).
//
// Controls carry their design names as objectName; the shift panel array is
// "pnlShift_0" .. "pnlShift_3" (index i shows shift i + 1).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <functional>

#include "ui/layout.h"
#include "ui/menu_items.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace velmora {
struct ShiftPanel;
}

namespace velmora::ui {

// The back colour of a shift panel: green while its shift runs, red otherwise.
int32_t ShiftPanelColour(const ShiftPanel& panel);

// What the status bar's alarm panel shows of `whole` (the texts of `texts` in a row) in
// `width` pixels: all of it when it fits, else each text shortened to its share of the
// room, an alarm keeping its sensor's number and its limit in sight.
QString FitStatusTexts(const QString& whole, const QStringList& texts, const QFontMetrics& metrics, int width);

class DetailsGrid;
class Panel3D;

// What the menus and buttons lead to in windows and procedures that live elsewhere.
// An empty hook does nothing. The Options and Help hooks are those of the items the report
// window has too (menu_items.h); its Help items call this window's.
struct MainWindowHooks : OptionsMenuHooks, HelpMenuHooks {
    std::function<bool()> mayClose; // the close decision; empty: the window may close
    std::function<void()> fileExit; // File > Exit; empty: close()
    std::function<void(double reportDate, int16_t shift)> openReport; // "Reports"
    std::function<void()> openTrend;      // Options > Trend, a double-click on a sensor
    std::function<void()> selectionShown; // the detail panel was rebuilt (each scan, each selection)
};

class FrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // Lays out the detail grid: 12 rows, 2 columns, item names, widths.
    void SetMainForm();
    // Rebuilds the sensor list from Sensors, keeping the selected position.
    void ResetSensorList();
    // Selected sensor number (list index + 1), 0 when no line is selected or the selected
    // line's sensor no longer exists.
    int16_t GetCurrentSensor();
    // The first configured shift whose panel is pressed in, 0 when none.
    int16_t GetCurrentShift();
    // Rebuilds the detail frame, the grid's value column and the shift hours in the status bar.
    void UpdateSensorFrame();

    // Shows the shift panels, status captions, window caption and menu state of Display.
    void RenderDisplay();
    // The red field over the status bar: the sensors in alarm and the store alarm, joined,
    // cut to fit; the whole text is its accessible name. Hidden when neither is on.
    void ShowStatusAlarms();
    // Reveals Help > View Status Log and Help > Show Status Messages (level-3 password at level 3).
    void ShowHiddenHelpItems();
    // The program logo inside pnlVelmoraII.
    void SetLogo(const QPixmap& picture);

    MainWindowHooks& Hooks() { return hooks_; }
    // A menu item by its objectName.
    QAction* MenuAction(const char* name) const;
    QTimer* GeneralTimer() const { return tmrGeneral_; }

    // The window's outer size, which it always returns to.
    static QSize OuterSize();
    // The font of the window's controls.
    static QFont BodyFont();

  public slots:
    // One tick of the one-second timer tmrGeneral.
    void tmrGeneral_Timer();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildMenus();
    QSize TargetSize() const;
    void KeepSize();
    void OnSensorListClick();
    void OnShiftPanelClick(int index);
    void OnReports();
    void OnSurfaceMouseMove();
    // Shelve (shelving) or out of service for the selected sensor: `start` opens the window
    // asking why, else the hold ends.
    void OnHold(bool shelving, bool start);

    MainWindowHooks hooks_;

    QGroupBox* fraMain_ = nullptr;
    Panel3D* pnlVelmoraII_ = nullptr;
    QLabel* imgVelmoraII_ = nullptr;
    std::array<Panel3D*, 4> pnlShift_{};
    QLabel* lblSensor_ = nullptr;
    QListWidget* lstSensor_ = nullptr;
    QPushButton* cmdReports_ = nullptr;
    QGroupBox* fraSensor_ = nullptr;
    DetailsGrid* spdDetails_ = nullptr;
    Panel3D* pnlScanTime_ = nullptr;
    Panel3D* pnlBar_ = nullptr;
    Panel3D* pnlDateTime_ = nullptr;
    Panel3D* pnlStoreAlarm_ = nullptr; // over pnlBar while records are not being stored
    QTimer* tmrGeneral_ = nullptr;

    BuiltMenus menus_;

    bool keepingSize_ = false;
    unsigned blinkPhase_ = 0;
};

} // namespace velmora::ui
