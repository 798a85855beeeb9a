#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/texts.h"
#include "tests/ui/setup/setup_fixture.h"

namespace velmora::test {
namespace {

using GeneralTabTest = SetupTest;

QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

TEST_F(GeneralTabTest, ListsShowTheSettingsAndAStoredRateOf75SavesAs30) {
    GeneralSetup.ScanRate = 75;
    GeneralSetup.CloseWithScada = 1;
    GeneralSetup.ConfirmToClose = 0;
    GeneralSetup.DecimalPlaces = 3;
    GeneralSetup.AutoPrint = 1;
    GeneralSetup.DemoMode = 0;
    GeneralSetup.FreezeAnimation = 1;
    Open();
    ShowTab(1);

    auto* scan = Get<QComboBox>("cboScanSecs");
    ASSERT_EQ(scan->count(), 61);
    EXPECT_EQ(scan->itemText(0), "0");
    EXPECT_EQ(scan->itemText(60), "60");
    EXPECT_EQ(scan->currentText(), "30");
    EXPECT_FALSE(scan->isEditable());
    const QStringList noYes{"No", "Yes"};
    const struct {
        const char* list;
        QStringList items;
        QString shown;
    } lists[] = {
        {"cboCloseWithScada", noYes, "Yes"},
        {"cboConfirmToClose", noYes, "No"},
        {"cboPlaces", {"0", "1", "2", "3", "4"}, "3"},
        {"cboAutoPrint", noYes, "Yes"},
        {"cboDemo", noYes, "No"},
        {"cboFreezeAnimation", noYes, "Yes"},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(Items(Get<QComboBox>(l.list)), l.items) << l.list;
        EXPECT_EQ(Get<QComboBox>(l.list)->currentText(), l.shown) << l.list;
    }
    EXPECT_TRUE(Get<QComboBox>("cboFreezeAnimation")->isHidden());
    EXPECT_EQ(Text("txtUnits"), "ppb");

    Press(1, "Save");
    EXPECT_EQ(GeneralSetup.ScanRate, 30);
    Reload();
    EXPECT_EQ(GeneralSetup.ScanRate, 30);
    EXPECT_EQ(GeneralSetup.CloseWithScada, 1);
    EXPECT_EQ(GeneralSetup.DecimalPlaces, 3);
    EXPECT_EQ(GeneralSetup.AutoPrint, 1);
    EXPECT_EQ(GeneralSetup.FreezeAnimation, 1);
}

TEST_F(GeneralTabTest, SaveTakesEveryListAndTheUnitsAsTyped) {
    GeneralSetup.FreezeAnimation = 0;
    Open();
    ShowTab(1);
    Choose("cboScanSecs", 0); // a rate of 0 stops scanning, and is a choice like any other
    Choose("cboCloseWithScada", 1);
    Choose("cboConfirmToClose", 1);
    Get<QLineEdit>("txtUnits")->setText(" mg/m3 ");
    Choose("cboAutoPrint", 1);
    Choose("cboDemo", 1);
    Get<QComboBox>("cboFreezeAnimation")->setCurrentIndex(1); // shown only, never saved

    Press(1, "Save");
    EXPECT_TRUE(setup->isVisible());
    Reload();
    EXPECT_EQ(GeneralSetup.ScanRate, 0);
    EXPECT_EQ(GeneralSetup.CloseWithScada, 1);
    EXPECT_EQ(GeneralSetup.ConfirmToClose, 1);
    EXPECT_EQ(GeneralSetup.Units, " mg/m3 ");
    EXPECT_EQ(GeneralSetup.AutoPrint, 1);
    EXPECT_EQ(GeneralSetup.DemoMode, 1);
    EXPECT_EQ(GeneralSetup.FreezeAnimation, 0);
}

// A stored value a list has no item for is not turned into "nothing selected" by a Save.
TEST_F(GeneralTabTest, AValueWithoutItemSurvivesASave) {
    GeneralSetup.ConfirmToClose = 2;
    GeneralSetup.ScanRate = -4;
    Open();
    EXPECT_EQ(Get<QComboBox>("cboConfirmToClose")->currentIndex(), -1);
    EXPECT_EQ(Get<QComboBox>("cboScanSecs")->currentText(), "30");
    Press(1, "Save");
    EXPECT_EQ(GeneralSetup.ConfirmToClose, 2);
    EXPECT_EQ(GeneralSetup.ScanRate, 30);
}

// The longest shelving time is chosen from 1 to 168 hours; a stored value out of that
// range shows as the bound the alarms go by, and a Save stores what is shown.
TEST_F(GeneralTabTest, TheLongestShelvingTimeIsChosenInHoursAndSavedWithItsEntry) {
    SaveGenSetup(); // the file as the first start leaves it: 8 hours
    ClearAudit();
    Open();
    ShowTab(1);
    auto* hours = Get<QComboBox>("cboMaxShelveHours");
    ASSERT_EQ(hours->count(), 168);
    EXPECT_EQ(hours->itemText(0), "1");
    EXPECT_EQ(hours->itemText(167), "168");
    EXPECT_EQ(hours->currentText(), "8");
    EXPECT_EQ(LabelsOf(QAccessible::queryAccessibleInterface(hours)), QStringList{"Maximum Shelving (hours)"});

    hours->setCurrentIndex(23);
    Press(1, "Save");
    EXPECT_EQ(MaxShelveHoursSetting, 24);
    ASSERT_EQ(PendingAudit().size(), 1u);
    EXPECT_EQ(PendingAudit()[0].event, "Setup changed");
    EXPECT_EQ(PendingAudit()[0].subject, "General: Maximum Shelving Hours");
    EXPECT_EQ(PendingAudit()[0].oldValue, "8");
    EXPECT_EQ(PendingAudit()[0].newValue, "24");
    Reload();
    EXPECT_EQ(MaxShelveHoursSetting, 24);
    setup.reset();

    MaxShelveHoursSetting = 500;
    Open();
    EXPECT_EQ(Get<QComboBox>("cboMaxShelveHours")->currentText(), "168");
    Press(1, "Save");
    EXPECT_EQ(MaxShelveHoursSetting, 168);
}

TEST_F(GeneralTabTest, DecimalPlacesChangeTheMainWindowBeforeTheSetupWindowCloses) {
    MakeSensors({{1, "Stack"}}, 1);
    Sensors[1].Current = 1.23456f;
    frm->ResetSensorList();
    ASSERT_EQ(Value(1), "1.23 ppb");
    Open();
    ShowTab(1);
    Choose("cboPlaces", 4);
    Press(1, "Save");
    frm->UpdateSensorFrame(); // as the next tick does
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(Value(1), "1.2346 ppb");
}

TEST_F(GeneralTabTest, SavingGeneralLeavesUnsavedSupportEditsAlone) {
    GeneralSetup.SupportCompany = "Gas Service Ltd";
    SaveGenSetup();
    Open();
    Get<QLineEdit>("txtSupportCompany")->setText("Someone Else");
    ShowTab(1);
    Press(1, "Save");
    EXPECT_EQ(GeneralSetup.SupportCompany, "Gas Service Ltd");
    Reload();
    EXPECT_EQ(GeneralSetup.SupportCompany, "Gas Service Ltd");
}

TEST_F(GeneralTabTest, TheDemoListShowsTheDemoTagRowAtOnce) {
    MakeSensors({{1, "Stack"}}, 1);
    const auto rowShown = [&] {
        const bool label = !Get<QWidget>("lblDemoTag")->isHidden();
        EXPECT_EQ(!Get<QWidget>("txtDemo")->isHidden(), label);
        EXPECT_EQ(!Get<QWidget>("cmdDemo")->isHidden(), label);
        return label;
    };
    GeneralSetup.DemoMode = 1;
    Open();
    EXPECT_TRUE(rowShown());
    Choose("cboDemo", 0);
    EXPECT_FALSE(rowShown());
    Choose("cboDemo", 1);
    EXPECT_TRUE(rowShown());
    EXPECT_EQ(GeneralSetup.DemoMode, 1); // the list, not the setting, until Save
    setup.reset();

    GeneralSetup.DemoMode = 0;
    Open();
    EXPECT_FALSE(rowShown());
}

} // namespace
} // namespace velmora::test
