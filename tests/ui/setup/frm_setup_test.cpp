#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include "app/password.h"
#include "engine/runcontrol.h"
#include "engine/texts.h"
#include "tests/ui/setup/setup_fixture.h"
#include "ui/setup/frm_setup_layout.h"
#include "ui/setup/frm_time.h"

namespace velmora::test {
namespace {

using SetupWindowTest = SetupTest;

TEST_F(SetupWindowTest, OptionsSetupNeedsLevelTwoAndOpensOnSupportInfo) {
    frm->Hooks().loadSetupForm = [this] { ui::LoadSetupForm(*frm); };
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 1;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    {
        const WhenModal<ui::FrmSetup> refused([](ui::FrmSetup&) {});
        Action("mnuOptionsSetup")->trigger();
        EXPECT_FALSE(refused.Ran());
    }
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(ui::QtUi::Shown()[0].icon, QMessageBox::NoIcon);

    CurrentPasswordLevel = 2;
    std::vector<std::string> tabs;
    int shown = -1;
    bool supportInTabOrder = false, generalInTabOrder = true;
    const WhenModal<ui::FrmSetup> probe([&](ui::FrmSetup& w) {
        EXPECT_EQ(w.windowTitle(), "VelmoraII Setup");
        auto* tab = w.findChild<QTabWidget*>("tabSetup");
        for (int i = 0; i < tab->count(); ++i)
            tabs.push_back(tab->tabText(i).toStdString());
        shown = tab->currentIndex();
        supportInTabOrder = w.findChild<QLineEdit*>("txtSupportCompany")->focusPolicy() & Qt::TabFocus;
        generalInTabOrder = w.findChild<QComboBox*>("cboScanSecs")->focusPolicy() & Qt::TabFocus;
        // Selecting the General tab swaps the two groups.
        tab->setCurrentIndex(1);
        EXPECT_TRUE(w.findChild<QComboBox*>("cboScanSecs")->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(w.findChild<QPushButton*>("cmdClientSupportSave")->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(PressAccessible(FindAccessible(&w, QAccessible::Button, "Close")));
    });
    Action("mnuOptionsSetup")->trigger();
    EXPECT_TRUE(probe.Ran());
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"Support Info", "General", "Sensor Setup", "Shift Setup", "Limits",
                                        "Central Records"}));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(supportInTabOrder);
    EXPECT_FALSE(generalInTabOrder);
}

TEST_F(SetupWindowTest, MenusOfferExitAndTheMainWindowsHelp) {
    int helped = 0;
    frm->Hooks().help = [&] { ++helped; };
    Open();
    std::vector<std::string> menus;
    for (QAction* menu : setup->findChild<QMenuBar*>()->actions()) {
        menus.push_back(menu->text().toStdString());
        for (QAction* item : menu->menu()->actions())
            menus.push_back("  " + item->text().toStdString());
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "  E&xit", "&Help", "  &Help"}));
    QTest::keyClick(setup.get(), Qt::Key_F1);
    EXPECT_EQ(helped, 1);
}

// Every way of closing unloads the same way: the main window's sensor list is rebuilt
// and the shift run control runs, saved or not.
TEST_F(SetupWindowTest, EveryWayOfClosingRefreshesTheMainWindow) {
    const std::vector<std::pair<const char*, std::function<void(ui::FrmSetup&)>>> ways = {
        {"Close", [](ui::FrmSetup& w) { PressAccessible(FindAccessible(&w, QAccessible::Button, "Close")); }},
        {"File > Exit", [](ui::FrmSetup& w) { w.findChild<QAction*>("mnuFileExit")->trigger(); }},
        {"title bar", [](ui::FrmSetup& w) { w.close(); }},
        {"Esc", [](ui::FrmSetup& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        // Records changed behind the main window's back: its list is stale, shift 1 unknown.
        MakeSensors({{1, "Stack"}, {2, "Vent"}}, 2);
        Shifts[1].Start = TimeSerial(8, 0, 0);
        Shifts[1].Stop = TimeSerial(17, 0, 0);
        Shifts[1].Configured = 0;
        Shifts[1].Running = 0;
        List()->clear();

        Open();
        close(*setup);
        EXPECT_FALSE(setup->isVisible());
        EXPECT_EQ(Lines(), (std::vector<std::string>{"1/ Stack", "2/ Vent"}));
        EXPECT_EQ(Shifts[1].Configured, 1);
        EXPECT_EQ(Shifts[1].Running, 1); // 09:00 lies in 08:00..17:00
        setup.reset();
        ResetRecords();
    }
}

// A start time picked and the window closed: the edit is saved, dropped or kept by the
// answer, never dropped unasked.
TEST_F(SetupWindowTest, ClosingWithUnsavedEditsAsksWhetherToSaveThem) {
    const struct {
        MsgAnswer answer;
        bool staysOpen;
        const char* stored;
    } cases[] = {{MsgAnswer::Yes, false, "06:30"},
                 {MsgAnswer::No, false, "07:00"},
                 {MsgAnswer::Cancel, true, "07:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Shifts[1].Start = TimeSerial(7, 0, 0);
        Shifts[1].Stop = TimeSerial(15, 0, 0);
        SaveGenSetup();
        Open();
        ShowTab(3);
        Get<QLineEdit>("txtStart_1")->setText("06:30"); // as the time picker fills it
        ShowTab(0);
        ui::QtUi::ClearScript();
        ui::QtUi::SetNextAnswer(c.answer);
        setup->close();
        ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
        EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(), "Save the changes made on the Shift Setup tab?");
        EXPECT_EQ(ui::QtUi::Shown()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(setup->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(Text("txtStart_1"), "06:30");
        }
        setup.reset();
        Reload();
        EXPECT_EQ(ConvertTimeToText(Shifts[1].Start), c.stored);
    }

    // Nothing edited, or everything saved, or an edit undone: no question.
    ui::QtUi::ClearScript();
    Open();
    ShowTab(3);
    Get<QLineEdit>("txtStop_1")->setText("16:00");
    Press(3, "Save");
    Get<QLineEdit>("txtStart_1")->setText("05:00");
    Get<QLineEdit>("txtStart_1")->setText("07:00");
    setup->close();
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(ui::QtUi::Shown().empty());
}

TEST_F(SetupWindowTest, TheScanCycleTicksBehindTheModalWindow) {
    GeneralSetup.ScanRate = 0;
    frm->GeneralTimer()->start();
    const WhenModal<ui::FrmSetup> probe([&](ui::FrmSetup&) {
        clock.AdvanceSeconds(7);
        const bool ticked = QTest::qWaitFor(
            [&] { return Panel("pnlDateTime")->Caption() == "Mar 05, 2004. 09:00:37"; }, 5000);
        EXPECT_TRUE(ticked);
    });
    ui::LoadSetupForm(*frm);
    frm->GeneralTimer()->stop();
    EXPECT_TRUE(probe.Ran());
}

TEST_F(SetupWindowTest, ReportOnlyModeKeepsUnitsAndDecimalsAndSavesTheRestUnchanged) {
    ReportOnlyMode = true;
    GeneralSetup.ScanRate = 7;
    GeneralSetup.CloseWithScada = 1;
    GeneralSetup.ConfirmToClose = 1;
    GeneralSetup.AutoPrint = 1;
    GeneralSetup.DemoMode = 1;
    Open();
    ShowTab(1);
    std::vector<std::string> shown;
    for (QWidget* w : Page(1)->findChildren<QWidget*>())
        if (w->isVisibleTo(setup.get())) shown.push_back(w->objectName().toStdString());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"cboPlaces", "cmdGeneralSave", "lblPlaces", "lblUnits", "txtUnits"}));
    auto* tab = Get<QTabWidget>("tabSetup");
    EXPECT_FALSE(tab->isTabEnabled(2));
    EXPECT_FALSE(tab->isTabEnabled(3));
    EXPECT_FALSE(tab->isTabEnabled(4));
    for (int locked : {2, 4}) {
        QTest::mouseClick(tab->tabBar(), Qt::LeftButton, {}, tab->tabBar()->tabRect(locked).center());
        EXPECT_EQ(tab->currentIndex(), 1) << locked;
    }

    Get<QLineEdit>("txtUnits")->setText("mg/m3");
    Press(1, "Save");
    Reload();
    EXPECT_EQ(GeneralSetup.Units, "mg/m3");
    EXPECT_EQ(GeneralSetup.ScanRate, 7);
    EXPECT_EQ(GeneralSetup.CloseWithScada, 1);
    EXPECT_EQ(GeneralSetup.ConfirmToClose, 1);
    EXPECT_EQ(GeneralSetup.AutoPrint, 1);
    EXPECT_EQ(GeneralSetup.DemoMode, 1);
}

// A tick may run whenever the event loop does; the first moment a Save could let one in
// is its database write (the hourglass) or a message box. By then every value must be in.
class RecordsAtFirstPause final : public UiSeam {
  public:
    explicit RecordsAtFirstPause(std::function<bool()> complete)
        : complete_(std::move(complete)), guard_(Seam<UiSeam>::Install(this)) {}
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override {
        ++boxes;
        return MsgAnswer::OK;
    }
    void SetBusy(bool busy) override {
        if (busy && pauses++ == 0) completeAtFirstPause = complete_();
    }
    void RequestClose() override {}
    int boxes = 0, pauses = 0;
    bool completeAtFirstPause = false;

  private:
    std::function<bool()> complete_;
    Seam<UiSeam>::Guard guard_;
};

TEST_F(SetupWindowTest, ASaveIsWhollyAppliedBeforeAnythingCanInterrupt) {
    MakeSensors({{1, "Stack"}}, 1);
    Open();
    Choose("cboScanSecs", 9);
    Choose("cboPlaces", 4);
    Choose("cboDemo", 1);
    Get<QLineEdit>("txtSensorName")->setText("Flue");
    Get<QCheckBox>("chkSensorEnabled")->setChecked(false);
    Get<QLineEdit>("txtStel_4")->setText("77: IN76");
    Get<QLineEdit>("txtStart_1")->setText("06:00");
    Get<QLineEdit>("txtStop_4")->setText("23:30");
    Get<QLineEdit>("txtSupportPhone")->setText("555 0199");
    Get<QLineEdit>("txtUserName")->setText("Plant B");

    const struct {
        int tab;
        std::function<bool()> complete;
    } saves[] = {
        {1,
         [] {
             return GeneralSetup.ScanRate == 9 && GeneralSetup.DecimalPlaces == 4 &&
                    GeneralSetup.DemoMode == 1;
         }},
        {2,
         [] { return Sensors[1].Name == "Flue" && Sensors[1].Enabled == 0 && Sensors[1].StelTag[4] == 77; }},
        {3, [] { return Shifts[1].Start == TimeSerial(6, 0, 0) && Shifts[4].Stop == TimeSerial(23, 30, 0); }},
        {0, [] { return GeneralSetup.SupportPhone == "555 0199" && GeneralSetup.ClientName == "Plant B"; }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.tab);
        RecordsAtFirstPause probe(save.complete);
        ShowTab(save.tab);
        Press(save.tab, "Save");
        EXPECT_GE(probe.pauses, 1);
        EXPECT_TRUE(probe.completeAtFirstPause);
        EXPECT_EQ(probe.boxes, 0);
    }
}

// Every control of both windows can be found by a screen reader under its caption or its
// label, and every button, check box and time cell can be pressed through it.
TEST_F(SetupWindowTest, EveryControlIsReachableUnderItsCaption) {
    MakeSensors({{1, "Stack"}}, 1);
    GeneralSetup.DemoMode = 1;
    Open();
    const auto roleOf = [](ui::ControlKind k) {
        switch (k) {
        case ui::ControlKind::Button:
            return QAccessible::Button;
        case ui::ControlKind::TextBox:
            return QAccessible::EditableText;
        case ui::ControlKind::List:
            return QAccessible::List;
        case ui::ControlKind::Combo:
            return QAccessible::ComboBox;
        case ui::ControlKind::Check:
            return QAccessible::CheckBox;
        default:
            return QAccessible::NoRole;
        }
    };
    for (const ui::ControlSpec& c : ui::kFrmSetupLayout) {
        const QAccessible::Role role = roleOf(c.kind);
        if (role == QAccessible::NoRole || (c.flags & ui::kHidden)) continue;
        QWidget* w = Get<QWidget>(c.name);
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(i, nullptr) << c.name;
        EXPECT_EQ(i->role(), role) << c.name;
        // A drop-down list's own name is its current item; its label names it.
        if (role == QAccessible::ComboBox) {
            EXPECT_EQ(LabelsOf(i), QStringList{QString::fromUtf8(c.caption)}) << c.name;
        } else {
            EXPECT_EQ(i->text(QAccessible::Name), QString::fromUtf8(c.caption)) << c.name;
        }
        if (role == QAccessible::Button || role == QAccessible::CheckBox) {
            ASSERT_NE(i->actionInterface(), nullptr) << c.name;
            EXPECT_FALSE(i->actionInterface()->actionNames().isEmpty()) << c.name;
        }
        // The Find buttons are told apart by the row they belong to.
        if (std::string(c.caption) == "Find") {
            EXPECT_FALSE(i->text(QAccessible::Description).isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(FindAccessible(Page(3), QAccessible::Button, "Find", "Shift 2 Stop Time:"),
              QAccessible::queryAccessibleInterface(Get<QPushButton>("cmdStop_2")));

    // The time picker's cells read as their numbers and are pressed as buttons.
    std::vector<std::string> read;
    const WhenModal<ui::FrmTime> probe([&](ui::FrmTime& picker) {
        for (const char* grid : {"Select Hours", "Select Minutes"}) {
            QAccessibleInterface* g = FindAccessible(&picker, QAccessible::Client, grid);
            ASSERT_NE(g, nullptr) << grid;
            read.push_back(std::to_string(g->childCount()));
        }
        EXPECT_TRUE(PressAccessible(FindAccessible(picker.Hours(), QAccessible::Button, "16")));
        EXPECT_TRUE(PressAccessible(FindAccessible(picker.Minutes(), QAccessible::Button, "59")));
        read.push_back(FindAccessible(&picker, QAccessible::StaticText, "16:59") ? "16:59" : "?");
        EXPECT_TRUE(PressAccessible(FindAccessible(&picker, QAccessible::Button, "OK")));
    });
    ShowTab(3);
    Press(3, "Find", "Shift 2 Stop Time:");
    EXPECT_EQ(read, (std::vector<std::string>{"24", "60", "16:59"}));
    EXPECT_EQ(Text("txtStop_2"), "16:59");
}

} // namespace
} // namespace velmora::test
