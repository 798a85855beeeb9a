// The "General" tab: scan rate, close with the host, confirm to close, units, decimal
// places, automatic printing and demo mode. A list's item index is the setting's value.
#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora::ui {

class BuiltLayout;

class GeneralTab final : public QObject {
    Q_OBJECT
  public:
    explicit GeneralTab(const BuiltLayout& built);
    // Report-only mode keeps Units and Decimal Places only.
    void HideForReportOnly();
    void Load();
    void Save();
    QComboBox* ScanSecs() const { return cboScanSecs_; }
    QComboBox* CloseWithScada() const { return cboCloseWithScada_; }
    QPushButton* SaveButton() const { return cmdSave_; }

  private:
    void OnDemoChange();

    QComboBox* cboScanSecs_ = nullptr;
    QComboBox* cboCloseWithScada_ = nullptr;
    QComboBox* cboConfirmToClose_ = nullptr;
    QLineEdit* txtUnits_ = nullptr;
    QComboBox* cboPlaces_ = nullptr;
    QComboBox* cboAutoPrint_ = nullptr;
    QComboBox* cboDemo_ = nullptr;
    QComboBox* cboFreezeAnimation_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    const BuiltLayout& built_;
};

} // namespace velmora::ui
