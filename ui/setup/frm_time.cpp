/*
 * A modal time picker: two grids of flat numbered buttons, 24 hour cells in 6 rows of 4 and 60
 * minute cells in 6 rows of 10, and a label holding the time as text. Update_spds seeds the label
 * from the target line edit and marks the matching cell in each grid bold. A pick in either grid
 * rebuilds the label from both grids' active cells, then marks that grid again from the label. OK
 * copies the label into the target line edit; GetTime builds, seeds and runs the picker for one
 * box.
 */
#include "ui/setup/frm_time.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/texts.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/setup/frm_time_layout.h"

namespace velmora::ui {

TimeGrid::TimeGrid(const QString& name, int rows, int cols, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Cells are numbered row by row: in the minute grid row 2, column 5 is 25; in the hour
            // grid row 5, column 3 is 23.
            const int number = r * cols + c;
            auto* cell = new QPushButton(QString::number(number), this);
            cell->setObjectName(name + QStringLiteral("_%1").arg(number));
            cell->setFlat(true);
            cell->setFocusPolicy(Qt::NoFocus);
            // Ignored lets each cell fill its grid slot whatever its text needs; NoFocus keeps the
            // cells out of the keyboard chain.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            // A click is a pick: the cell becomes the active one before anyone reads it.
            connect(cell, &QPushButton::clicked, this, [this, number] {
                MarkActive(number);
                emit cellPicked(number);
            });
            grid->addWidget(cell, r, c);
            cells_.push_back(cell);
        }
    }
}

QPushButton* TimeGrid::Cell(int number) const {
    // Out of range gives nullptr, which MarkActive uses to clear the active cell.
    if (number < 0 || number >= Count()) return nullptr;
    return cells_[static_cast<size_t>(number)];
}

QString TimeGrid::ActiveText() const {
    const QPushButton* cell = Cell(active_);
    // Empty when no cell is active; UpdateTime's toInt turns that into 0 and shows "00".
    return cell ? cell->text() : QString();
}

void TimeGrid::MarkActive(int number) {
    // A number with no cell leaves -1, and no cell is bold.
    active_ = Cell(number) ? number : -1;
    for (int i = 0; i < Count(); ++i) {
        QPushButton* cell = cells_[static_cast<size_t>(i)];
        QFont f = cell->font();
        f.setBold(i == active_);
        cell->setFont(f);
        // Bold is not heard: a screen reader reads the active cell as such.
        cell->setAccessibleDescription(i == active_ ? QStringLiteral("active") : QString());
    }
}

FrmTime::FrmTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTime"));
    AddHelpKey(this); // F1 opens the help here too
    // Fixed size, no minimise or maximise box, no task-bar entry (a dialog has none).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("frmTimeSurface"));
    surface->setFixedSize(FormClientSize(kFrmTimeLayout));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(surface);
    box->setSizeConstraint(QLayout::SetFixedSize);

    const BuiltLayout built =
        BuildLayout(surface, kFrmTimeLayout, [](const ControlSpec& control, QWidget* p) -> QWidget* {
            const QString name = QString::fromLatin1(control.name);
            // The grid sizes give exactly the hours 0 to 23 and the minutes 0 to 59.
            if (name == QLatin1String("spdHrs")) return new TimeGrid(name, 6, 4, p);
            if (name == QLatin1String("spdMins")) return new TimeGrid(name, 6, 10, p);
            return nullptr;
        });
    spdHrs_ = built.Get<TimeGrid>("spdHrs");
    spdMins_ = built.Get<TimeGrid>("spdMins");
    lblTime_ = built.Get<QLabel>("lblTime");
    cmdOK_ = built.Get<QPushButton>("cmdOK");
    built.Get<QLabel>("lblHrs")->setAlignment(Qt::AlignCenter);
    built.Get<QLabel>("lblMins")->setAlignment(Qt::AlignCenter);
    lblTime_->setAlignment(Qt::AlignCenter);
    lblTime_->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The default button, so Enter accepts.
    cmdOK_->setDefault(true);

    connect(spdHrs_, &TimeGrid::cellPicked, this, [this] {
        // The label is rebuilt from both grids first; the grid is then marked from the label just
        // written.
        Step("frmTime.spdHrs", [&] { UpdateTime(); });
        Step("frmTime.spdHrs", [&] { Update_spdHrs(); });
    });
    connect(spdMins_, &TimeGrid::cellPicked, this, [this] {
        Step("frmTime.spdMins", [&] { UpdateTime(); });
        Step("frmTime.spdMins", [&] { Update_spdMins(); });
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { Step("frmTime.cmdOK", [&] { OnOK(); }); });

    // The main window's icon, centred on the screen.
    if (QWidget* main = parent ? parent->window() : nullptr) setWindowIcon(main->windowIcon());
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred both ways: a screen 1920 by 1080 and a window 400 by 300 place it at 760, 390.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

QString FrmTime::TimeText() const {
    return lblTime_->text();
}

void FrmTime::Update_spds(QLineEdit* target, const QString& caption) {
    setWindowTitle(caption);
    // Only the first 9 characters of the box are read; with no target the text is empty.
    const std::string boxText = target ? target->text().left(9).toStdString() : std::string();
    SetCaption(lblTime_, QString::fromStdString(CheckTimeText(ExtractAscii(boxText))));
    // OK writes to target_, which is set before the grids are marked.
    target_ = target;
    // Both grids are marked from the label, parsed back through ConvertTextToTime.
    Update_spdMins();
    Update_spdHrs();
}

void FrmTime::Update_spdHrs() {
    spdHrs_->MarkActive(Hour(ConvertTextToTime(lblTime_->text().toStdString())));
}

void FrmTime::Update_spdMins() {
    spdMins_->MarkActive(Minute(ConvertTextToTime(lblTime_->text().toStdString())));
}

void FrmTime::UpdateTime() {
    const auto twoDigits = [](const QString& cell) {
        // Pads to two digits: hour "7" and minute "5" make "07:05".
        return QStringLiteral("%1").arg(cell.toInt(), 2, 10, QLatin1Char('0'));
    };
    SetCaption(lblTime_,
               twoDigits(spdHrs_->ActiveText()) + QLatin1Char(':') + twoDigits(spdMins_->ActiveText()));
}

void FrmTime::OnOK() {
    // With no target, OK only closes the picker.
    if (target_) target_->setText(lblTime_->text());
    accept();
}

void GetTime(QLineEdit* target, const QString& caption, QWidget* owner) {
    // Its own failures are of no interest to the caller: the box simply keeps its text.
    try {
        FrmTime picker(owner);
        picker.Update_spds(target, caption);
        picker.exec();
    } catch (...) {
    }
}

} // namespace velmora::ui
