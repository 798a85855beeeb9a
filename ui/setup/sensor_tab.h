// The "Sensor Setup" tab: the sensor list, the selected sensor's name, scan flag and
// tags, Add New, Delete Last and Save. Tags are never typed: each tag box is read-only
// and filled through the host's own tag dialog.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "ui/setup/setup_tab.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace velmora::ui {

class BuiltLayout;

// The text of a tag box: "12: Flow" (the full tag number, outputs 2001..4048 included),
// or "0: None" for a number outside its kind (0 input, 1 output) and for any other kind.
std::string FormatTagNumber(int32_t kind, int32_t number);

// Runs the host's tag dialog for one tag box, starting from the box's tag, and writes the
// chosen tag's text into the box. Failures leave the box as it was, silently.
void PickTagNumber(QLineEdit* target, intptr_t ownerWindow, int32_t kind, const std::string& title);

class SensorTab final : public SetupTab {
    Q_OBJECT
  public:
    SensorTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void UpdateSensors();
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    QListWidget* RecordList() const override { return lstSensor_; }
    bool KeepForReportOnly() override { return false; }
    void AddNew();
    void DeleteLast();

  private:
    void Find(QLineEdit* box, int32_t kind, const std::string& title, const char* tag);

    SetupWindow& window_;
    QPushButton* cmdSave_ = nullptr;
    QListWidget* lstSensor_ = nullptr;
    QLineEdit* txtSensorName_ = nullptr;
    QCheckBox* chkSensorEnabled_ = nullptr;
    QLineEdit* txtValue_ = nullptr;
    QLineEdit* txtDemo_ = nullptr;
    std::array<QLineEdit*, 5> txtAv_{};   // 1..4
    std::array<QLineEdit*, 5> txtStel_{}; // 1..4
};

} // namespace velmora::ui
