// The "Shift Setup" tab: start and stop time of shifts 1 to 4, each set through the
// time picker, and Save, which applies the schedule at once.
#pragma once

#include <QObject>
#include <array>

class QLineEdit;
class QWidget;

namespace velmora::ui {

class BuiltLayout;

class ShiftTab final : public QObject {
    Q_OBJECT
  public:
    ShiftTab(const BuiltLayout& built, QWidget* window);
    void Load();
    void Save();

  private:
    std::array<QLineEdit*, 5> txtStart_{}; // 1..4
    std::array<QLineEdit*, 5> txtStop_{};  // 1..4
};

} // namespace velmora::ui
