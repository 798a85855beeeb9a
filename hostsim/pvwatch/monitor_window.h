// The tag monitor's window: the tag list, a filter, "All tags" and the autoloader switch,
// refreshed from the table once a second.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "live_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace hostsim {

class TagListModel;

class MonitorWindow : public QMainWindow {
    Q_OBJECT

  public:
    // Shows the table of the store folder `store`, opened by the caller.
    MonitorWindow(std::unique_ptr<TagTable> table, const std::string& store, QWidget* parent = nullptr);
    ~MonitorWindow() override;

  private:
    void Refresh();

    LiveTagTable live_;
    TagListModel* model_;
    QLabel* problem_;
    QTableView* view_;
    QLineEdit* filter_;
    QCheckBox* all_;
    QCheckBox* autoloader_;
    QTimer* timer_;
};

} // namespace hostsim
