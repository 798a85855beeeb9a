// The "Limits" tab: the exposure limits of the selected sensor (8-hour average, STEL and
// ceiling, in the sensor's unit, 0 = none), the action level at which the early warning
// starts, the low limit and low action level of a gas dangerous when scarce (readings,
// 0 = none), the host input tag that receives the sensor's alarm state and the one that
// carries 1 while an alarm is unacknowledged. The tag boxes are read-only and filled
// through the host's own tag dialog, like the sensor tab's.
#pragma once

#include "ui/setup/setup_tab.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora::ui {

class BuiltLayout;

class LimitsTab final : public SetupTab {
    Q_OBJECT
  public:
    LimitsTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void UpdateLimits();
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    bool SaveRefused() const override { return refused_; }
    QListWidget* RecordList() const override { return lstLimitSensor_; }
    // Sensors added, deleted or renamed on the sensor tab show in its list.
    bool LoadWhenShown() const override { return true; }
    bool KeepForReportOnly() override { return false; }

  private:
    SetupWindow& window_;
    QPushButton* cmdSave_ = nullptr;
    bool refused_ = false;
    QListWidget* lstLimitSensor_ = nullptr;
    QLineEdit* txtAv8HrLimit_ = nullptr;
    QLineEdit* txtStelLimit_ = nullptr;
    QLineEdit* txtCeilingLimit_ = nullptr;
    QLineEdit* txtActionLevel_ = nullptr;
    QLineEdit* txtLowLimit_ = nullptr;
    QLineEdit* txtLowActionLevel_ = nullptr;
    QLineEdit* txtAlarmTag_ = nullptr;
    QLineEdit* txtUnackTag_ = nullptr;
};

} // namespace velmora::ui
