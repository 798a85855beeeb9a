// frmSetup, "VelmoraII Setup": the one window in which the operator changes the
// configuration. Six tabs (support contact, general settings, sensors, shift times,
// exposure limits, central records), each with its own Save, which copies that tab's
// values into the process-wide records and writes the configuration database; the scan
// cycle keeps ticking behind the modal window and uses the new values from its next tick on.
//
// A tick may run whenever the event loop runs (a message box, a nested dialog), so no
// Save runs the event loop between its first and last change of the records: each Save
// reads its controls first, then applies every value in one stretch, then writes the
// database.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "ui/layout.h"
#include "ui/setup/setup_tab.h"

class QAction;
class QMenuBar;
class QTabWidget;
class QWidget;

namespace velmora::ui {

class FrmMain;

class FrmSetup final : public QDialog, private SetupWindow {
    Q_OBJECT
  public:
    // `main` is rebuilt when the window closes and gives its icon and its help; it may be
    // null (the window then refreshes nothing but the shift run control).
    explicit FrmSetup(FrmMain* main, QWidget* parent = nullptr);
    ~FrmSetup() override;

    // Selects a tab as the operator would (raising the tab change).
    void SelectTab(int index);
    // The keyboard tab order follows the shown tab: the general and the support group are
    // in it only while their own tab is shown.
    void SetSetupTabStops();
    const BuiltLayout& Layout() const { return built_; }

  protected:
    void done(int result) override;

  private:
    QWidget& Window() override { return *this; }
    void ShowSensorsOnMainWindow() override;
    void BuildMenus(QMenuBar* bar);
    void Form_Load();
    void Form_Unload();
    // What a tab's boxes, lists and check boxes hold now, in a fixed order.
    QStringList TabValues(int tab) const;
    // The tab's values as last loaded or saved.
    void TakeBaseline(int tab);
    bool Edited(int tab) const;
    bool AnyEdited() const;
    // Asks, tab by tab, whether unsaved edits are to be saved; false when the window must
    // stay open (Cancel, or a Save that refused a value).
    bool SettleEdits();

    QPointer<FrmMain> main_;
    BuiltLayout built_;
    QTabWidget* tabSetup_ = nullptr;
    std::vector<std::unique_ptr<SetupTab>> tabs_; // in tab order
    bool unloaded_ = false;
    std::vector<QStringList> baseline_; // per tab
    bool settling_ = false;             // the question about unsaved edits is up
};

// Options > Setup of the main and the report window: needs password level 2; opens the
// window on its "Support Info" tab, modal over `owner` (the main window when null), and
// returns when it has been closed.
void LoadSetupForm(FrmMain& main, QWidget* owner = nullptr);

} // namespace velmora::ui
