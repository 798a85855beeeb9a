#include "ui/setup/shift_tab.h"

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "db/config_db.h"
#include "engine/display.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/texts.h"
#include "runtime/errors.h"
#include "ui/layout.h"
#include "ui/setup/frm_time.h"

namespace velmora::ui {

ShiftTab::ShiftTab(const BuiltLayout& built, SetupWindow& owner) {
    QWidget* window = &owner.Window();
    for (size_t n = 1; n <= 4; ++n) {
        const std::string i = std::to_string(n);
        txtStart_[n] = built.Get<QLineEdit>(("txtStart_" + i).c_str());
        txtStop_[n] = built.Get<QLineEdit>(("txtStop_" + i).c_str());
        const auto find = [&](const std::string& button, QLineEdit* box, const QString& caption,
                              const char* tag) {
            box->setReadOnly(true);
            auto* b = built.Get<QPushButton>(button.c_str());
            // Every Find reads "Find": the row's label tells them apart.
            b->setAccessibleDescription(box->accessibleName());
            connect(b, &QPushButton::clicked, this,
                    [box, caption, window, tag] { Step(tag, [&] { GetTime(box, caption, window); }); });
        };
        find("cmdStart_" + i, txtStart_[n], QStringLiteral("Select Shift %1 Start Time").arg(n),
             "frmSetup.cmdStart");
        find("cmdStop_" + i, txtStop_[n], QStringLiteral("Select Shift %1 Stop Time").arg(n),
             "frmSetup.cmdStop");
    }
    cmdSave_ = built.Get<QPushButton>("cmdShiftSave");
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
}

void ShiftTab::Load() {
    for (size_t n = 1; n <= 4; ++n) {
        const int s = static_cast<int>(n);
        Step("frmSetup_Form_Load",
             [&] { txtStart_[n]->setText(QString::fromStdString(ConvertTimeToText(Shifts[s].Start))); });
        Step("frmSetup_Form_Load",
             [&] { txtStop_[n]->setText(QString::fromStdString(ConvertTimeToText(Shifts[s].Stop))); });
    }
}

void ShiftTab::Save() {
    constexpr const char* tag = "frmSetup.cmdShiftSave";
    // All eight times are converted before the first shift changes, so a tick never runs
    // on half a schedule. No validation: equal times leave a shift not configured.
    std::array<double, 5> start{}, stop{};
    for (size_t n = 1; n <= 4; ++n) {
        const int s = static_cast<int>(n);
        start[n] = Shifts[s].Start;
        stop[n] = Shifts[s].Stop;
        Step(tag, [&] { start[n] = ConvertTextToTime(txtStart_[n]->text().toStdString()); });
        Step(tag, [&] { stop[n] = ConvertTextToTime(txtStop_[n]->text().toStdString()); });
    }
    Step(tag, [&] {
        for (size_t n = 1; n <= 4; ++n) {
            Shifts[static_cast<int>(n)].Start = start[n];
            Shifts[static_cast<int>(n)].Stop = stop[n];
        }
    });
    Step(tag, [] { SaveGenSetup(); });
    // A changed schedule starts or ends shifts now, not at the next minute, and the
    // detail panel shows the new hours without waiting for a scan.
    Step(tag, [] { Shift_CheckRun(); });
    Step(tag, [] { DisplayOut().UpdateSensorFrame(); });
}

} // namespace velmora::ui
