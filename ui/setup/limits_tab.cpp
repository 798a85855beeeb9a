/*
 * Edits the limits of one sensor at a time. Load fills the sensor list and shows the first sensor.
 * Each change of row copies that sensor's stored `SensorLimits` record into the boxes through
 * `UpdateLimits`. `Save` reads and checks every box into a staged record, and only when all pass
 * does it write the record, refresh the main window and store it. A refusal shows one message and
 * sets `refused_`, which `SaveRefused` reports.
 */
#include "ui/setup/limits_tab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <optional>
#include <string>

#include "db/limits_db.h"
#include "engine/display.h"
#include "engine/limit_checks.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/ui_seam.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "ui/layout.h"
#include "ui/setup/sensor_tab.h"
#include "ui/whole_text.h"

namespace velmora::ui {

namespace {

// Upper bound that `PercentOf` accepts for the action level.
constexpr int kMaxActionLevel = 100;

// A limit as typed: empty means none (0); anything but a finite number of 0 or more is
// refused rather than guessed at.
std::optional<float> LimitOf(const QLineEdit* box) {
    // Examples: " 2.5 " gives 2.5 and "" gives 0 (none). "-1", "abc", "inf" and "nan" give
    // nullopt; the `isfinite` check is what refuses the last two.
    const QString text = box->text().trimmed();
    if (text.isEmpty()) return 0.0f;
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// Unlike `LimitOf`, empty text fails `toInt` and is refused rather than read as 0; "101" and "-5"
// are refused too.
std::optional<int16_t> PercentOf(const QLineEdit* box) {
    bool ok = false;
    const int value = box->text().trimmed().toInt(&ok);
    if (!ok || value < 0 || value > kMaxActionLevel) return std::nullopt;
    return static_cast<int16_t>(value);
}

// Seven significant digits is about a float's precision, so 0.1f shows "0.1" rather than a long
// expansion. 1e7 shows "1e+07", which `LimitOf` reads back.
QString Shown(float limit) {
    return QString::number(static_cast<double>(limit), 'g', 7);
}

} // namespace

LimitsTab::LimitsTab(const BuiltLayout& built, SetupWindow& window) : window_(window) {
    lstLimitSensor_ = built.Get<QListWidget>("lstLimitSensor");
    txtAv8HrLimit_ = built.Get<QLineEdit>("txtAv8HrLimit");
    txtStelLimit_ = built.Get<QLineEdit>("txtStelLimit");
    txtCeilingLimit_ = built.Get<QLineEdit>("txtCeilingLimit");
    txtActionLevel_ = built.Get<QLineEdit>("txtActionLevel");
    txtLowLimit_ = built.Get<QLineEdit>("txtLowLimit");
    txtLowActionLevel_ = built.Get<QLineEdit>("txtLowActionLevel");
    txtAlarmTag_ = built.Get<QLineEdit>("txtAlarmTag");
    txtUnackTag_ = built.Get<QLineEdit>("txtUnackTag");
    // These boxes change only through their Find buttons, which write the formatted text "number:
    // name".
    for (QLineEdit* tagBox : {txtAlarmTag_, txtUnackTag_}) {
        tagBox->setReadOnly(true);
        ShowWholeText(tagBox);
    }
    lstLimitSensor_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A row change overwrites the boxes with the stored limits, so unsaved edits of the previous
    // sensor are dropped.
    connect(lstLimitSensor_, &QListWidget::currentRowChanged, this,
            [this] { Step("frmSetup.lstLimitSensor", [&] { UpdateLimits(); }); });

    const struct {
        const char* button;
        QLineEdit* box;
        const char* step;
    } finds[] = {{"cmdAlarmTag", txtAlarmTag_, "frmSetup.cmdAlarmTag"},
                 {"cmdUnackTag", txtUnackTag_, "frmSetup.cmdUnackTag"}};
    // Each Find button takes its box's accessible name as its description and as the dialog title.
    // The setup window's native id owns the host dialog, and only input tags are offered.
    for (const auto& f : finds) {
        auto* find = built.Get<QPushButton>(f.button);
        find->setAccessibleDescription(f.box->accessibleName());
        connect(find, &QPushButton::clicked, this, [this, box = f.box, step = f.step] {
            Step(step, [&] {
                PickTagNumber(box, static_cast<intptr_t>(window_.Window().winId()), kInputTagKind,
                              box->accessibleName().toStdString());
            });
        });
    }
    cmdSave_ = built.Get<QPushButton>("cmdLimitsSave");
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
}

void LimitsTab::Load() {
    constexpr const char* tag = "frmSetup_Form_Load";
    Step(tag, [] { SizeLimits(); });
    {
        // Blocking keeps the fill from firing `UpdateLimits` once per added item.
        const QSignalBlocker quiet(lstLimitSensor_);
        Step(tag, [&] { lstLimitSensor_->clear(); });
        for (int n = 1; n <= MaxSensorNumber; ++n)
            Step(tag, [&] {
                lstLimitSensor_->addItem(QString::number(n) + QStringLiteral("/ ") +
                                         QString::fromStdString(Sensors[n].Name));
            });
    }
    // `UpdateLimits` is called directly because `setCurrentRow(0)` emits nothing when row 0 was
    // already current.
    Step(tag, [&] {
        if (lstLimitSensor_->count() == 0) return;
        lstLimitSensor_->setCurrentRow(0);
        UpdateLimits();
    });
}

void LimitsTab::UpdateLimits() {
    constexpr const char* tag = "UpdateLimits";
    // With no current row, n is 0 and the boxes are left as they are.
    const int n = lstLimitSensor_->currentRow() + 1;
    if (n < 1 || n > MaxSensorNumber) return;
    Step(tag, [] { SizeLimits(); });
    Step(tag, [&] {
        const SensorLimitsRec& l = SensorLimits[n];
        txtAv8HrLimit_->setText(Shown(l.Av8Hr));
        txtStelLimit_->setText(Shown(l.Stel));
        txtCeilingLimit_->setText(Shown(l.Ceiling));
        txtActionLevel_->setText(QString::number(l.ActionLevel));
        txtLowLimit_->setText(Shown(l.LowLimit));
        txtLowActionLevel_->setText(Shown(l.LowActionLevel));
        // A tag of 0, or one that is not an input tag, shows as "0: None".
        txtAlarmTag_->setText(QString::fromStdString(FormatTagNumber(kInputTagKind, l.AlarmTag)));
        txtUnackTag_->setText(QString::fromStdString(FormatTagNumber(kInputTagKind, l.UnackTag)));
    });
}

void LimitsTab::Save() {
    constexpr const char* tag = "frmSetup.cmdLimitsSave";
    // With no selection `Save` returns before `refused_` is set, so `SaveRefused` keeps its
    // previous answer.
    const int n = lstLimitSensor_->currentRow() + 1;
    if (n < 1 || n > MaxSensorNumber) return;

    // Every box is read and checked before the record changes; a refused value leaves the
    // sensor's limits as they were.
    std::optional<SensorLimitsRec> staged;
    std::string refused;
    Step(tag, [&] {
        SensorLimitsRec l;
        const struct {
            QLineEdit* box;
            float* into;
        } limits[] = {{txtAv8HrLimit_, &l.Av8Hr},
                      {txtStelLimit_, &l.Stel},
                      {txtCeilingLimit_, &l.Ceiling},
                      {txtLowLimit_, &l.LowLimit},
                      {txtLowActionLevel_, &l.LowActionLevel}};
        // Checks run in this order: the five limits, then the action level, the low action level
        // and the unack tag. The first failure stops them, so the message names only that box.
        for (const auto& f : limits) {
            const std::optional<float> v = LimitOf(f.box);
            if (!v) {
                refused =
                    f.box->accessibleName().toStdString() + " must be a number of 0 or more (0 = none).";
                return;
            }
            *f.into = *v;
        }
        const std::optional<int16_t> level = PercentOf(txtActionLevel_);
        if (!level) {
            refused =
                txtActionLevel_->accessibleName().toStdString() + " must be a whole number from 0 to 100.";
            return;
        }
        l.ActionLevel = *level;
        // An empty string from `LowActionLevelProblem` means the pair is accepted.
        if (const std::string why = LowActionLevelProblem(l.LowLimit, l.LowActionLevel); !why.empty()) {
            refused = txtLowActionLevel_->accessibleName().toStdString() + " " + Shown(l.LowActionLevel).toStdString() +
                      " " + why + "; the early warning must come before the alarm.";
            return;
        }
        const auto tagOf = [](const QLineEdit* box) {
            // Only the leading number matters: "12: Flow" gives 12. Anything that is not an input
            // tag becomes 0 (none).
            const int32_t number = CLng(LeadingNumber(box->text().toStdString()));
            return IsInputTag(number) ? number : 0;
        };
        l.AlarmTag = tagOf(txtAlarmTag_);
        l.UnackTag = tagOf(txtUnackTag_);
        if (const std::string why = UnackTagProblem(static_cast<int16_t>(n), l.UnackTag, l.AlarmTag); !why.empty()) {
            refused = txtUnackTag_->accessibleName().toStdString() + " " + std::to_string(l.UnackTag) + " " + why +
                      "; choose a tag nothing else writes.";
            return;
        }
        staged = l;
    });
    // The record is replaced only after every check passed. It is written, then shown on the main
    // window, then stored.
    if (staged) {
        Step(tag, [&] {
            SizeLimits();
            SensorLimits[n] = *staged;
        });
        // The main window's alarm colours follow the new limits at once.
        Step(tag, [] { DisplayOut().UpdateSensorFrame(); });
        Step(tag, [] { SaveSensorLimits(); });
    }
    // A `Step` that fails before `staged` is set also counts as refused, but `refused` stays
    // empty, so no message is shown.
    refused_ = !staged.has_value();
    if (!refused.empty())
        Step(tag, [&] { Ui().MessageBox(refused, kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation); });
}

} // namespace velmora::ui
