// The tag monitor's window: the tag list, a filter, "All tags" and the autoloader switch,
// refreshed from the table once a second.
#pragma once

#include <QMainWindow>

class QCheckBox;
class QLineEdit;
class QTableView;
class QTimer;

namespace hostsim {

class TagListModel;
class TagTable;

class MonitorWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The table must outlive the window; `where` names its folder in the status line.
    MonitorWindow(TagTable& table, const QString& where, QWidget* parent = nullptr);

  private:
    void Refresh();

    TagListModel* model_;
    QTableView* view_;
    QLineEdit* filter_;
    QCheckBox* all_;
    QCheckBox* autoloader_;
    QTimer* timer_;
};

} // namespace hostsim
