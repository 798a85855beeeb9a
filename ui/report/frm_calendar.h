// frmCalendar, "Select a Date": the report window's day picker, modeless. Clicking a day
// shows it in the label; moving to another month leaves no day chosen. OK hands the day
// to the report window (which rebuilds its report) and closes; without a day it asks for one.
#pragma once

#include <QDialog>
#include <functional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace velmora::ui {

class FrmCalendar final : public QDialog {
    Q_OBJECT
  public:
    using Within = std::function<void(const std::function<void()>&)>;
    // `chosen` receives the day (at 00:00) when OK is pressed with a day chosen. The OK
    // handler runs through `within`, so the owner can keep itself alive while a message
    // box waits.
    FrmCalendar(QWidget* parent, std::function<void(double day)> chosen, Within within = {});

    // Year, month and day of the calendar; the label gets `labelText`.
    void SetDate(double date, const QString& labelText);
    // The chosen day's date value, 0 when no day is chosen.
    double ChosenDay() const;
    QString LabelText() const;
    QCalendarWidget* Calendar() const { return calDate_; }

  private:
    void DisplayDate(const char* tag);
    void OnOk();

    std::function<void(double)> chosen_;
    Within within_;
    QCalendarWidget* calDate_ = nullptr;
    QLabel* lblDate_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    bool dayChosen_ = true;
};

// Places a window centred across the screen, a third of the free height from the top.
void CenterForm(QWidget& window);

} // namespace velmora::ui
