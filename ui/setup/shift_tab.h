// The "Shift Setup" tab: start and stop time of shifts 1 to 4, each set through the
// time picker, and Save, which applies the schedule at once.
#pragma once

#include <array>

#include "ui/setup/setup_tab.h"

class QLineEdit;
class QPushButton;

namespace velmora::ui {

class BuiltLayout;

class ShiftTab final : public SetupTab {
    Q_OBJECT
  public:
    ShiftTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    bool KeepForReportOnly() override { return false; }

  private:
    QPushButton* cmdSave_ = nullptr;
    std::array<QLineEdit*, 5> txtStart_{}; // 1..4
    std::array<QLineEdit*, 5> txtStop_{};  // 1..4
};

} // namespace velmora::ui
