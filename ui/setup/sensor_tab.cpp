#include "ui/setup/sensor_tab.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <limits>
#include <vector>

#include "db/config_db.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/taglib.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "support/utils.h"
#include "ui/layout.h"
#include "ui/whole_text.h"

namespace velmora::ui {

namespace {

// The only part of a tag box's text that matters: its leading number.
int32_t TagOf(const QLineEdit* box) {
    return CLng(LeadingNumber(box->text().toStdString()));
}

QString Entry(int n, const std::string& name) {
    return QString::number(n) + QStringLiteral("/ ") + QString::fromStdString(name);
}

// What the tab edits of one sensor; the rest of the record is live figures of the scan.
struct SensorConfig {
    std::string name;
    int16_t enabled = 0;
    int32_t valueTag = 0, demoTag = 0;
    std::array<int32_t, 5> av{}, stel{};

    static SensorConfig Of(const SensorRec& r) {
        SensorConfig c{r.Name, r.Enabled, r.ValueTag, r.DemoTag, {}, {}};
        for (int s = 1; s <= 4; ++s) {
            c.av[static_cast<size_t>(s)] = r.AvTag[s];
            c.stel[static_cast<size_t>(s)] = r.StelTag[s];
        }
        return c;
    }
    void ApplyTo(SensorRec& r) const {
        r.Unconfigured = false; // saved from setup: a sensor of its own from now on
        r.Name = name;
        r.Enabled = enabled;
        r.ValueTag = valueTag;
        r.DemoTag = demoTag;
        for (int s = 1; s <= 4; ++s) {
            r.AvTag[s] = av[static_cast<size_t>(s)];
            r.StelTag[s] = stel[static_cast<size_t>(s)];
        }
    }
};

} // namespace

std::string FormatTagNumber(int32_t kind, int32_t number) {
    int32_t index = 0;
    int32_t size = 0;
    if (kind == kInputTagKind && IsInputTag(number)) {
        index = InputTagIndex(number);
        size = kInputTagNameMax;
    } else if (kind == kOutputTagKind && IsOutputTag(number)) {
        index = OutputTagIndex(number);
        size = kOutputTagNameMax;
    } else {
        return "0: None";
    }
    // One byte more than the library may fill, so that a name filling the whole buffer
    // still ends in a NUL and is kept.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    try {
        Tags().GetTagName(kind, index, buffer.data(), size);
    } catch (...) {
        // The text is built from whatever the buffer holds.
    }
    return std::to_string(number) + ": " + TrimNull(std::string_view(buffer.data(), buffer.size()));
}

void PickTagNumber(QLineEdit* target, intptr_t ownerWindow, int32_t kind, const std::string& title) {
    try {
        int32_t current = CLng(LeadingNumber(target->text().left(29).toStdString()));
        if (kind == kOutputTagKind) {
            current = IsOutputTag(current) ? OutputDialogNumber(current) : 0;
        } else {
            if (kind != kInputTagKind) current = 0;
            kind = kInputTagKind;
            if (!IsInputTag(current)) current = 0;
        }
        int32_t chosen = Tags().DisplayTagNumberDlg(ownerWindow, kind, current, title.c_str());
        if (kind == kOutputTagKind) chosen = OutputTagOfDialogNumber(chosen);
        target->setText(QString::fromStdString(FormatTagNumber(kind, chosen)));
    } catch (...) {
        // The box keeps its tag.
    }
}

SensorTab::SensorTab(const BuiltLayout& built, SetupWindow& window) : window_(window) {
    lstSensor_ = built.Get<QListWidget>("lstSensor");
    txtSensorName_ = built.Get<QLineEdit>("txtSensorName");
    chkSensorEnabled_ = built.Get<QCheckBox>("chkSensorEnabled");
    txtValue_ = built.Get<QLineEdit>("txtValue");
    txtDemo_ = built.Get<QLineEdit>("txtDemo");
    txtValue_->setReadOnly(true);
    txtDemo_->setReadOnly(true);
    // A tag shows as its number and host name, often wider than the box: the number stays
    // in sight, the whole text on hover.
    ShowWholeText(txtValue_);
    ShowWholeText(txtDemo_);
    lstSensor_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstSensor_, &QListWidget::currentRowChanged, this,
            [this] { Step("frmSetup.lstSensor", [&] { UpdateSensors(); }); });

    connect(built.Get<QPushButton>("cmdAddInput"), &QPushButton::clicked, this, [this] { AddNew(); });
    connect(built.Get<QPushButton>("cmdDeleteInput"), &QPushButton::clicked, this, [this] { DeleteLast(); });
    cmdSave_ = built.Get<QPushButton>("cmdSaveInput");
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });

    const auto find = [&](const char* button, QLineEdit* box, int32_t kind, std::string title,
                          const char* tag) {
        auto* b = built.Get<QPushButton>(button);
        // Every Find reads "Find": the row's label tells them apart.
        b->setAccessibleDescription(box->accessibleName());
        connect(b, &QPushButton::clicked, this,
                [this, box, kind, title, tag] { Find(box, kind, title, tag); });
    };
    find("cmdRunTag", txtValue_, kInputTagKind, "Sensor Value from Tag:", "frmSetup.cmdRunTag");
    find("cmdDemo", txtDemo_, kOutputTagKind, "Send Sensor Demo Value to Tag:", "frmSetup.cmdDemo");
    for (size_t s = 1; s <= 4; ++s) {
        const std::string n = std::to_string(s);
        txtAv_[s] = built.Get<QLineEdit>(("txtAv_" + n).c_str());
        txtStel_[s] = built.Get<QLineEdit>(("txtStel_" + n).c_str());
        txtAv_[s]->setReadOnly(true);
        txtStel_[s]->setReadOnly(true);
        ShowWholeText(txtAv_[s]);
        ShowWholeText(txtStel_[s]);
        find(("cmdAv_" + n).c_str(), txtAv_[s], kInputTagKind,
             "Shift " + n + ": Send 8 Hr Average to:", "frmSetup.cmdAv");
        find(("cmdStel_" + n).c_str(), txtStel_[s], kInputTagKind,
             "Shift " + n + ": Send STEL to:", "frmSetup.cmdStel");
    }
}

void SensorTab::Find(QLineEdit* box, int32_t kind, const std::string& title, const char* tag) {
    Step(tag, [&] { PickTagNumber(box, static_cast<intptr_t>(window_.Window().winId()), kind, title); });
}

void SensorTab::Load() {
    constexpr const char* tag = "frmSetup_Form_Load";
    {
        // Filling is not a selection; the first entry is selected below.
        const QSignalBlocker quiet(lstSensor_);
        Step(tag, [&] { lstSensor_->clear(); });
        for (int n = 1; n <= MaxSensorNumber; ++n)
            Step(tag, [&] { lstSensor_->addItem(Entry(n, Sensors[n].Name)); });
    }
    Step(tag, [&] {
        if (lstSensor_->count() == 0) return;
        lstSensor_->setCurrentRow(0);
        UpdateSensors(); // also when row 0 was current already
    });
}

void SensorTab::UpdateSensors() {
    constexpr const char* tag = "UpdateSensors";
    if (lstSensor_->count() == 0 || lstSensor_->currentRow() < 0) return;
    const int n = lstSensor_->currentRow() + 1;
    Step(tag, [&] { txtSensorName_->setText(QString::fromStdString(Sensors[n].Name)); });
    Step(tag, [&] { chkSensorEnabled_->setChecked(Sensors[n].Enabled != 0); });
    Step(tag, [&] {
        txtValue_->setText(QString::fromStdString(FormatTagNumber(kInputTagKind, Sensors[n].ValueTag)));
    });
    Step(tag, [&] {
        txtDemo_->setText(QString::fromStdString(FormatTagNumber(kOutputTagKind, Sensors[n].DemoTag)));
    });
    for (size_t s = 1; s <= 4; ++s) {
        const int shift = static_cast<int>(s);
        Step(tag, [&] {
            txtAv_[s]->setText(
                QString::fromStdString(FormatTagNumber(kInputTagKind, Sensors[n].AvTag[shift])));
        });
        Step(tag, [&] {
            txtStel_[s]->setText(
                QString::fromStdString(FormatTagNumber(kInputTagKind, Sensors[n].StelTag[shift])));
        });
    }
}

void SensorTab::Save() {
    constexpr const char* tag = "frmSetup.cmdSaveInput";
    // No sensor chosen (an empty list, or the selected last sensor was just deleted):
    // there is no record to save into.
    const int row = lstSensor_->currentRow();
    if (lstSensor_->count() == 0 || row < 0 || row + 1 > MaxSensorNumber) return;
    const int n = row + 1;

    // Every box is read before the record changes, then the record takes them at once.
    SensorConfig c;
    if (!Step(tag, [&] { c = SensorConfig::Of(Sensors[n]); })) return;
    Step(tag, [&] { c.name = txtSensorName_->text().toStdString(); }); // as typed, not trimmed
    Step(tag, [&] { c.enabled = chkSensorEnabled_->isChecked() ? 1 : 0; });
    Step(tag, [&] { c.valueTag = TagOf(txtValue_); });
    Step(tag, [&] { c.demoTag = TagOf(txtDemo_); });
    for (size_t s = 1; s <= 4; ++s) {
        Step(tag, [&] { c.av[s] = TagOf(txtAv_[s]); });
        Step(tag, [&] { c.stel[s] = TagOf(txtStel_[s]); });
    }
    Step(tag, [&] { c.ApplyTo(Sensors[n]); });

    bool renamed = false;
    Step(tag, [&] {
        const QString entry = Entry(n, c.name);
        if (lstSensor_->item(row)->text().trimmed() == entry) return;
        const QSignalBlocker quiet(lstSensor_);
        delete lstSensor_->takeItem(row);
        lstSensor_->insertItem(row, entry);
        lstSensor_->setCurrentRow(row);
        renamed = true;
    });
    // Selected again, the entry shows its boxes freshly formatted from the record.
    if (renamed) Step(tag, [&] { UpdateSensors(); });
    window_.ShowSensorsOnMainWindow();
    Step(tag, [] { SaveSensorSetup(); });
}

void SensorTab::AddNew() {
    constexpr const char* tag = "cmdAddSensor";
    if (!Step(tag, [] {
            if (MaxSensorNumber == std::numeric_limits<int16_t>::max()) throw VbError(kErrOverflow);
            MaxSensorNumber = static_cast<int16_t>(MaxSensorNumber + 1);
            RedimSensors();
            Sensors[MaxSensorNumber] = SensorRec{};
        }))
        return;
    Step(tag, [&] {
        lstSensor_->addItem(QString::number(lstSensor_->count() + 1) + QStringLiteral("/ "));
        lstSensor_->setCurrentRow(lstSensor_->count() - 1);
    });
    window_.ShowSensorsOnMainWindow();
    // The new, disabled sensor is in the database before anything is typed.
    Step(tag, [] { SaveSensorSetup(); });
}

void SensorTab::DeleteLast() {
    constexpr const char* tag = "cmdDeleteSensor";
    if (lstSensor_->count() == 0) {
        Step(tag, [] { MaxSensorNumber = 0; });
        return;
    }
    if (!Step(tag, [] {
            if (MaxSensorNumber <= 0) throw VbError(kErrSubscript);
            MaxSensorNumber = static_cast<int16_t>(MaxSensorNumber - 1);
            RedimSensors();
        }))
        return;
    Step(tag, [&] {
        // Always the highest number, whichever entry is selected; the selection stays, and
        // a deleted selected entry leaves none (its boxes stay until another is chosen).
        const QSignalBlocker quiet(lstSensor_);
        const int last = lstSensor_->count() - 1;
        const bool wasSelected = lstSensor_->currentRow() == last;
        delete lstSensor_->takeItem(last);
        if (wasSelected) lstSensor_->setCurrentRow(-1);
    });
    window_.ShowSensorsOnMainWindow();
    Step(tag, [] { SaveGenSetup(); });
    Step(tag, [] { SaveSensorSetup(); });
}

} // namespace velmora::ui
