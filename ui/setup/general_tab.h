// The "General" tab: scan rate, close with the host, confirm to close, units, decimal
// places, automatic printing, demo mode and the longest time an alarm may be shelved at
// this site. A list's item index is the setting's value (hours: the index plus one).
#pragma once

#include "ui/setup/setup_tab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora::ui {

class BuiltLayout;

class GeneralTab final : public SetupTab {
    Q_OBJECT
  public:
    GeneralTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    // Report-only mode keeps Units and Decimal Places only.
    bool KeepForReportOnly() override;
    // The scan rate, the host watch and Save.
    std::vector<QWidget*> OwnTabStops() const override;

  private:
    void OnDemoChange();

    QComboBox* cboScanSecs_ = nullptr;
    QComboBox* cboCloseWithScada_ = nullptr;
    QComboBox* cboConfirmToClose_ = nullptr;
    QLineEdit* txtUnits_ = nullptr;
    QComboBox* cboPlaces_ = nullptr;
    QComboBox* cboAutoPrint_ = nullptr;
    QComboBox* cboDemo_ = nullptr;
    QComboBox* cboMaxShelveHours_ = nullptr;
    QComboBox* cboFreezeAnimation_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    const BuiltLayout& built_;
};

} // namespace velmora::ui
