#include "ui/setup/general_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "db/config_db.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/errors.h"
#include "ui/layout.h"

namespace velmora::ui {

namespace {

constexpr const char* kLoad = "frmSetup_Form_Load";
constexpr int kMaxScanRate = 60;
constexpr int kScanRateOutOfRange = 30; // what a stored rate the list cannot show becomes

void FillNoYes(QComboBox* list, int16_t value) {
    Step(kLoad, [&] { list->clear(); });
    Step(kLoad, [&] { list->addItems({QStringLiteral("No"), QStringLiteral("Yes")}); });
    Step(kLoad, [&] { list->setCurrentIndex(value == 0 || value == 1 ? value : -1); });
}

// The item index as the setting's value. A list showing no item (a stored value it has
// no item for) keeps the stored value, so a Save never turns it into -1.
void TakeIndex(const QComboBox* list, int16_t& setting) {
    const int index = list->currentIndex();
    if (index >= 0) setting = static_cast<int16_t>(index);
}

} // namespace

GeneralTab::GeneralTab(const BuiltLayout& built, SetupWindow&) : built_(built) {
    cboScanSecs_ = built.Get<QComboBox>("cboScanSecs");
    cboCloseWithScada_ = built.Get<QComboBox>("cboCloseWithScada");
    cboConfirmToClose_ = built.Get<QComboBox>("cboConfirmToClose");
    txtUnits_ = built.Get<QLineEdit>("txtUnits");
    cboPlaces_ = built.Get<QComboBox>("cboPlaces");
    cboAutoPrint_ = built.Get<QComboBox>("cboAutoPrint");
    cboDemo_ = built.Get<QComboBox>("cboDemo");
    cboMaxShelveHours_ = built.Get<QComboBox>("cboMaxShelveHours");
    cboFreezeAnimation_ = built.Get<QComboBox>("cboFreezeAnimation");
    cmdSave_ = built.Get<QPushButton>("cmdGeneralSave");
    connect(cboDemo_, &QComboBox::currentIndexChanged, this, [this] { OnDemoChange(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
}

bool GeneralTab::KeepForReportOnly() {
    for (const char* name :
         {"lblScanSecs", "cboScanSecs", "lblCloseWithScada", "cboCloseWithScada", "lblConfirmToClose",
          "cboConfirmToClose", "lblAutoPrint", "cboAutoPrint", "lblDemoMode", "cboDemo", "lblMaxShelveHours",
          "cboMaxShelveHours"}) {
        Step(kLoad, [&] { built_.Get<QWidget>(name)->setVisible(false); });
    }
    return true;
}

std::vector<QWidget*> GeneralTab::OwnTabStops() const {
    return {cboScanSecs_, cboCloseWithScada_, cmdSave_};
}

void GeneralTab::Load() {
    const GeneralSetupRec& g = GeneralSetup;
    Step(kLoad, [&] { cboScanSecs_->clear(); });
    for (int i = 0; i <= kMaxScanRate; ++i)
        Step(kLoad, [&] { cboScanSecs_->addItem(QString::number(i)); });
    Step(kLoad, [&] {
        cboScanSecs_->setCurrentIndex(g.ScanRate >= 0 && g.ScanRate <= kMaxScanRate ? g.ScanRate
                                                                                    : kScanRateOutOfRange);
    });
    FillNoYes(cboCloseWithScada_, g.CloseWithScada);
    FillNoYes(cboConfirmToClose_, g.ConfirmToClose);
    FillNoYes(cboFreezeAnimation_, g.FreezeAnimation);
    Step(kLoad, [&] { txtUnits_->setText(QString::fromStdString(g.Units)); });
    Step(kLoad, [&] { cboPlaces_->clear(); });
    for (int i = 0; i <= 4; ++i)
        Step(kLoad, [&] { cboPlaces_->addItem(QString::number(i)); });
    Step(kLoad, [&] {
        cboPlaces_->setCurrentIndex(g.DecimalPlaces >= 0 && g.DecimalPlaces <= 4 ? g.DecimalPlaces : -1);
    });
    FillNoYes(cboAutoPrint_, g.AutoPrint);
    FillNoYes(cboDemo_, g.DemoMode);
    Step(kLoad, [&] { cboMaxShelveHours_->clear(); });
    for (int h = 1; h <= kMaxShelveHoursBound; ++h)
        Step(kLoad, [&] { cboMaxShelveHours_->addItem(QString::number(h)); });
    // The hours the alarms go by: a stored value out of range shows as its bound.
    Step(kLoad, [&] { cboMaxShelveHours_->setCurrentIndex(MaxShelveHours() - 1); });
    // The demo-tag row follows the list even when selecting the item changed nothing.
    OnDemoChange();
}

void GeneralTab::Save() {
    constexpr const char* tag = "frmSetup.cmdGeneralSave";
    // Everything is read first and applied in one stretch, so a tick never sees half of it.
    GeneralSetupRec staged = GeneralSetup;
    Step(tag, [&] { TakeIndex(cboScanSecs_, staged.ScanRate); });
    Step(tag, [&] { TakeIndex(cboCloseWithScada_, staged.CloseWithScada); });
    Step(tag, [&] { TakeIndex(cboConfirmToClose_, staged.ConfirmToClose); });
    Step(tag, [&] { TakeIndex(cboPlaces_, staged.DecimalPlaces); });
    Step(tag, [&] { staged.Units = txtUnits_->text().toStdString(); }); // as typed, not trimmed
    Step(tag, [&] { TakeIndex(cboAutoPrint_, staged.AutoPrint); });
    Step(tag, [&] { TakeIndex(cboDemo_, staged.DemoMode); });
    int32_t maxShelveHours = MaxShelveHoursSetting;
    Step(tag, [&] {
        if (cboMaxShelveHours_->currentIndex() >= 0) maxShelveHours = cboMaxShelveHours_->currentIndex() + 1;
    });
    Step(tag, [&] {
        GeneralSetupRec& g = GeneralSetup;
        g.ScanRate = staged.ScanRate;
        g.CloseWithScada = staged.CloseWithScada;
        g.ConfirmToClose = staged.ConfirmToClose;
        g.DecimalPlaces = staged.DecimalPlaces;
        SetPlaces(); // every value shown from now on has the new decimals
        g.Units = staged.Units;
        g.AutoPrint = staged.AutoPrint;
        g.DemoMode = staged.DemoMode;
        MaxShelveHoursSetting = maxShelveHours;
    });
    Step(tag, [] { SaveGenSetup(); });
}

void GeneralTab::OnDemoChange() {
    // Its failures are of no interest: the row simply stays as it was.
    try {
        const bool demo = cboDemo_->currentIndex() > 0;
        for (const char* name : {"lblDemoTag", "txtDemo", "cmdDemo"})
            built_.Get<QWidget>(name)->setVisible(demo);
    } catch (...) {
    }
}

} // namespace velmora::ui
