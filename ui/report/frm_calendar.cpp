/*
 * Builds the modeless day picker from its layout table and keeps a chosen-day flag and the date
 * label in step with the calendar's signals. A click or a new selection marks a day chosen and
 * writes its long form into the label. Turning to another month's page clears the flag unless the
 * selected day lies on that page. SetDate loads a day with the signals blocked, so the label keeps
 * the caller's text. OK runs through the owner's wrapper, then either passes the chosen day on and
 * closes or asks for a day.
 */
#include "ui/report/frm_calendar.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/report_date.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/report/frm_calendar_layout.h"

namespace velmora::ui {

// The outer size is the larger of the frame and the client size, since the frame may not be known
// yet. Example: a free area of 1920 by 1040 at the origin and an outer size of 400 by 300 place
// the window at 760, 246.
void CenterForm(QWidget& window) {
    // A window not yet on a screen falls back to the primary one; with no screen at all it stays
    // where it is.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QSize outer = window.frameGeometry().size().expandedTo(window.size());
    window.move(free.left() + (free.width() - outer.width()) / 2,
                free.top() + (free.height() - outer.height()) / 3);
}

FrmCalendar::FrmCalendar(QWidget* parent, std::function<void(double)> chosen, Within within)
    : QDialog(parent), chosen_(std::move(chosen)), within_(std::move(within)) {
    setObjectName(QStringLiteral("frmCalendar"));
    AddHelpKey(this); // F1 opens the help here too
    setWindowTitle(QString::fromUtf8(kFrmCalendarLayout[0].caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Step("frmCalendar", [&] {
        const BuiltLayout built =
            BuildLayout(this, kFrmCalendarLayout, [](const ControlSpec& c, QWidget* p) -> QWidget* {
                if (QLatin1String(c.name) != QLatin1String("calDate")) return nullptr;
                auto* cal = new QCalendarWidget(p);
                cal->setGridVisible(true);
                cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
                return cal;
            });
        calDate_ = built.Get<QCalendarWidget>("calDate");
        lblDate_ = built.Get<QLabel>("lblDate");
        cmdOK_ = built.Get<QPushButton>("cmdOK");
        lblDate_->setFrameShape(QFrame::Box);
        lblDate_->setAlignment(Qt::AlignCenter);
        setFixedSize(FormClientSize(kFrmCalendarLayout));
        CenterForm(*this);
    });
    // Without a built calendar no handler is wired, so none of them can reach a null widget.
    if (!calDate_) return;
    connect(calDate_, &QCalendarWidget::clicked, this, [this] {
        dayChosen_ = true;
        DisplayDate("calDate");
    });
    connect(calDate_, &QCalendarWidget::selectionChanged, this, [this] {
        dayChosen_ = true;
        DisplayDate("calDate");
    });
    connect(calDate_, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // A day belongs to its month: on another month's page no day is chosen.
        const QDate selected = calDate_->selectedDate();
        // Example: with 15 March selected, turning to April clears the flag and the label; turning
        // back to March sets both again.
        dayChosen_ = selected.year() == year && selected.month() == month;
        DisplayDate("calDate_NewMonth");
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        if (within_) {
            // The owner's wrapper lets it count this as one of its running handlers while the
            // message box or its own callback runs.
            within_([this] { OnOk(); });
        } else {
            OnOk();
        }
    });
}

void FrmCalendar::SetDate(double date, const QString& labelText) {
    Step("DisplayDate", [&] {
        const DateParts d = SplitDate(date);
        // Blocking the signals keeps the handlers above from overwriting labelText with the
        // formatted day.
        const QSignalBlocker quiet(calDate_);
        calDate_->setSelectedDate(QDate(d.year, d.month, d.day));
        calDate_->setCurrentPage(d.year, d.month);
        dayChosen_ = true;
        SetCaption(lblDate_, labelText);
    });
}

double FrmCalendar::ChosenDay() const {
    if (!dayChosen_ || !calDate_) return 0;
    const QDate d = calDate_->selectedDate();
    return d.isValid() ? DateSerial(d.year(), d.month(), d.day()) : 0;
}

QString FrmCalendar::LabelText() const {
    return lblDate_ ? lblDate_->text() : QString();
}

void FrmCalendar::DisplayDate(const char* tag) {
    Step(tag, [&] {
        const double day = ChosenDay();
        SetCaption(lblDate_, day != 0 ? QString::fromStdString(LongReportDate(day)) : QString());
    });
}

void FrmCalendar::OnOk() {
    Step("frmCalendar.Unload", [&] {
        // The label, not the flag, decides: it is empty after a page change to another month, and
        // also when SetDate was given empty text.
        if (lblDate_->text().isEmpty()) {
            Ui().MessageBox("Please Select a Day", "Report Date", MsgButtons::OK, MsgIcon::Information);
            return;
        }
        const double day = ChosenDay();
        if (day != 0 && chosen_) chosen_(day);
        close();
    });
}

} // namespace velmora::ui
