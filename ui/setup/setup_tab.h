// What the setup window asks of each of its tabs, and what a tab may ask of the window.
// The window keeps its tabs as one list in tab order and drives them all alike: it loads
// them, takes what each holds as the baseline its close compares with, asks about a tab's
// unsaved edits and presses its Save.
#pragma once

#include <QObject>
#include <vector>

class QListWidget;
class QPushButton;
class QWidget;

namespace velmora::ui {

// The window as its tabs see it.
class SetupWindow {
  public:
    // The owner of the dialogs a tab opens (the host's tag dialog, the time picker).
    virtual QWidget& Window() = 0;
    // The sensor records were added to, shortened or renamed: the main window lists them
    // at once, so its selection never names a sensor that is gone.
    virtual void ShowSensorsOnMainWindow() = 0;

  protected:
    ~SetupWindow() = default;
};

// A QObject so that its connections end with it; it declares no signals or slots.
class SetupTab : public QObject {
  public:
    // The tab's controls from the records.
    virtual void Load() = 0;
    // The tab's values into the records and the configuration database. Every control is
    // read before the first record changes, so a tick never sees half of a Save.
    virtual void Save() = 0;
    // The tab's own Save button: the window presses it when asked to save on closing.
    virtual QPushButton* SaveButton() const = 0;
    // The last Save refused a value and left the records as they were.
    virtual bool SaveRefused() const { return false; }
    // The list choosing whose record the tab shows, if it has one: another choice shows
    // that record as it is stored, so the tab holds no edits then.
    virtual QListWidget* RecordList() const { return nullptr; }
    // Loaded again each time it is shown, for what the other tabs may have changed.
    virtual bool LoadWhenShown() const { return false; }
    // Report-only mode: whether the tab stays in use (the window disables it otherwise);
    // a tab that stays hides what does not apply.
    virtual bool KeepForReportOnly() { return true; }
    // Controls in the keyboard tab order only while this tab is shown.
    virtual std::vector<QWidget*> OwnTabStops() const { return {}; }
};

} // namespace velmora::ui
