/*
 * Shows one of two alarm-hold dialogs, chosen by kind, for a single sensor: the layout table gives
 * the controls and size, and a shelving window also gets hours and minutes spinners bounded by the
 * site's longest shelving. Open shows the window without waiting. OK turns the inputs into a
 * trimmed reason and a total in minutes, hands them to `done` through Step, and closes only when
 * `done` returns true.
 */
#include "ui/main/frm_alarm_hold.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string_view>

#include "engine/limits.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "ui/main/frm_alarm_hold_layout.h"

namespace velmora::ui {

FrmAlarmHold::FrmAlarmHold(Kind kind, int16_t sensor, QWidget* owner, Done done)
    : QDialog(owner), kind_(kind), done_(std::move(done)) {
    // Row 0 of either table is the form itself: its name names the dialog and its surface, and
    // FormClientSize sizes the surface from the whole table.
    const std::span<const ControlSpec> table =
        kind == Kind::Shelve ? std::span<const ControlSpec>(kFrmShelveLayout) : kFrmOutOfServiceLayout;
    setObjectName(QString::fromLatin1(table[0].name));
    setWindowTitle(kind == Kind::Shelve ? QStringLiteral("Shelve Alarms") : QStringLiteral("Take Out of Service"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window frees itself once closed, so the pointer Open returns must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* surface = new QWidget(this);
    surface->setObjectName(QString::fromLatin1(table[0].name) + QStringLiteral("Surface"));
    surface->setFixedSize(FormClientSize(table));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    controls_ = BuildLayout(surface, table, [](const ControlSpec& c, QWidget* parent) -> QWidget* {
        const std::string_view name(c.name);
        // Only the shelve layout has these two Custom controls; any other Custom entry gets
        // nullptr from this factory.
        if (name != "spnHours" && name != "spnMinutes") return nullptr;
        return new QSpinBox(parent);
    });

    QString name = QString::number(sensor) + QStringLiteral("/ ");
    Step("FrmAlarmHold", [&] { name += QString::fromStdString(Sensors[sensor].Name); });
    SetCaption(controls_.Get<QLabel>("lblSensor"), QStringLiteral("Sensor ") + name);
    reason_ = controls_.Get<QLineEdit>("txtReason");
    reason_->setMaxLength(200);
    if (kind == Kind::Shelve) {
        const int most = MaxShelveHours();
        hours_ = controls_.Get<QSpinBox>("spnHours");
        hours_->setRange(0, most);
        hours_->setSuffix(QStringLiteral(" h"));
        // If the longest shelving is 0 hours, the range is 0..0 and the value 0; otherwise the
        // hours start at 1.
        hours_->setValue(std::min(1, most));
        minutes_ = controls_.Get<QSpinBox>("spnMinutes");
        minutes_->setRange(0, 59);
        minutes_->setSingleStep(5);
        minutes_->setSuffix(QStringLiteral(" min"));
        SetCaption(controls_.Get<QLabel>("lblMaximum"),
                   QStringLiteral("At most %1 hours; the alarms return by themselves.").arg(most));
    }
    auto* ok = controls_.Get<QPushButton>("cmdOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FrmAlarmHold::OnOk);
    connect(controls_.Get<QPushButton>("cmdCancel"), &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

FrmAlarmHold* FrmAlarmHold::Open(Kind kind, int16_t sensor, QWidget* owner, Done done) {
    auto* window = new FrmAlarmHold(kind, sensor, owner, std::move(done));
    // open(), not exec(): no nested event loop, the one-second timer keeps its pace.
    window->open();
    return window;
}

void FrmAlarmHold::OnOk() {
    const std::string reason = reason_->text().trimmed().toStdString();
    // For example, 2 h and 15 min give 135. Out of service always gives 0, and the condition keeps
    // the null spinners from being read.
    const int minutes = kind_ == Kind::Shelve ? hours_->value() * 60 + minutes_->value() : 0;
    bool done = false;
    Step(kind_ == Kind::Shelve ? "frmShelve.cmdOK" : "frmOutOfService.cmdOK", [&] {
        // With no callback, `done` stays false and the window stays open.
        if (done_) done = done_(reason, minutes);
    });
    // A refusal has been said; the window stays for the operator to put it right.
    if (done) accept();
}

} // namespace velmora::ui
