// The "Support Info" tab: the support contact block and the client name, ten boxes of
// at most 50 characters each.
#pragma once

#include <QObject>
#include <array>

class QLineEdit;
class QPushButton;

namespace velmora::ui {

class BuiltLayout;

class SupportTab final : public QObject {
    Q_OBJECT
  public:
    explicit SupportTab(const BuiltLayout& built);
    void Load();
    void Save();
    // The boxes and the Save button: the tab's keyboard group.
    std::array<QWidget*, 11> Group() const;

  private:
    std::array<QLineEdit*, 10> boxes_{}; // in the order of SupportFields
    QPushButton* cmdSave_ = nullptr;
};

} // namespace velmora::ui
