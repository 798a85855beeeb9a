// The "Limits" tab: the exposure limits of the selected sensor (8-hour average, STEL and
// ceiling, in the sensor's unit, 0 = none), the action level at which the early warning
// starts, and the host input tag that receives the sensor's alarm state. The tag box is
// read-only and filled through the host's own tag dialog, like the sensor tab's.
#pragma once

#include <QObject>

class QLineEdit;
class QListWidget;

namespace velmora::ui {

class BuiltLayout;
class FrmSetup;

class LimitsTab final : public QObject {
    Q_OBJECT
  public:
    LimitsTab(const BuiltLayout& built, FrmSetup& window);
    void Load();
    void UpdateLimits();
    void Save();
    // The last Save refused a value and left the sensor's limits as they were.
    bool SaveRefused() const { return refused_; }

  private:
    FrmSetup& window_;
    bool refused_ = false;
    QListWidget* lstLimitSensor_ = nullptr;
    QLineEdit* txtAv8HrLimit_ = nullptr;
    QLineEdit* txtStelLimit_ = nullptr;
    QLineEdit* txtCeilingLimit_ = nullptr;
    QLineEdit* txtActionLevel_ = nullptr;
    QLineEdit* txtAlarmTag_ = nullptr;
};

} // namespace velmora::ui
