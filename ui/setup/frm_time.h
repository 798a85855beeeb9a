// frmTime: the modal time picker of the shift setup. The operator clicks an hour in one
// grid and a minute in the other; OK writes the chosen "hh:mm" into the box the picker
// was opened for, closing it any other way leaves that box as it was.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

// A grid of numbered cells, filled from 0 upwards row by row. Each cell is a button, so
// a screen reader reads its number and presses it; the active cell is the only one shown
// bold, and is described as "active".
class TimeGrid final : public QWidget {
    Q_OBJECT
  public:
    TimeGrid(const QString& name, int rows, int cols, QWidget* parent);
    int Count() const { return static_cast<int>(cells_.size()); }
    QPushButton* Cell(int number) const;
    // The active cell's number, -1 when there is none.
    int Active() const { return active_; }
    QString ActiveText() const;
    // Makes cell `number` active and bold and every other cell plain; a number outside
    // the grid leaves no cell active.
    void MarkActive(int number);

  signals:
    // A cell was picked: it is already the active cell.
    void cellPicked(int number);

  private:
    std::vector<QPushButton*> cells_;
    int active_ = -1;
};

class FrmTime final : public QDialog {
    Q_OBJECT
  public:
    explicit FrmTime(QWidget* parent = nullptr);

    // Caption, lblTime from the target box's text and the grids' active cells.
    void Update_spds(QLineEdit* target, const QString& caption);
    void Update_spdHrs();
    void Update_spdMins();
    // lblTime from the two active cells.
    void UpdateTime();

    QString TimeText() const;
    TimeGrid* Hours() const { return spdHrs_; }
    TimeGrid* Minutes() const { return spdMins_; }

  private:
    void OnOK();

    TimeGrid* spdHrs_ = nullptr;
    TimeGrid* spdMins_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPointer<QLineEdit> target_;
};

// Opens the picker for `target` under `caption`, modal over `owner`, and returns when it
// has been closed.
void GetTime(QLineEdit* target, const QString& caption, QWidget* owner);

} // namespace velmora::ui
