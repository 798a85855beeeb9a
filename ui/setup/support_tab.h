// The "Support Info" tab: the support contact block and the client name, ten boxes of
// at most 50 characters each.
#pragma once

#include <array>

#include "ui/setup/setup_tab.h"

class QLineEdit;
class QPushButton;

namespace velmora::ui {

class BuiltLayout;

class SupportTab final : public SetupTab {
    Q_OBJECT
  public:
    SupportTab(const BuiltLayout& built, SetupWindow& window);
    void Load() override;
    void Save() override;
    QPushButton* SaveButton() const override { return cmdSave_; }
    // The boxes and the Save button: the tab's keyboard group.
    std::vector<QWidget*> OwnTabStops() const override;

  private:
    std::array<QLineEdit*, 10> boxes_{}; // in the order of SupportFields
    QPushButton* cmdSave_ = nullptr;
};

} // namespace velmora::ui
