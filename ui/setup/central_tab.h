// The "Central Records" tab: whether the station's records are copied to the central
// database, the connection (a conninfo string or a service name, never a password) and
// the station's name. Changing them needs password level 3. A save that holds a password
// or cannot be read is refused with a box saying why, and nothing changes.
#pragma once

#include "ui/setup/setup_tab.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

class BuiltLayout;

class CentralTab final : public SetupTab {
    Q_OBJECT
  public:
    CentralTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    bool SaveRefused() const override { return refused_; }
    // Only the report is at hand: no records are made, so none are sent.
    bool KeepForReportOnly() override { return false; }
    std::vector<QWidget*> OwnTabStops() const override;

  private:
    QCheckBox* chkEnabled_ = nullptr;
    QLineEdit* txtConnection_ = nullptr;
    QLineEdit* txtStation_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    bool refused_ = false;
};

} // namespace velmora::ui
