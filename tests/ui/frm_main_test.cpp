// The main window: the sensor list, the shift panels, the window's fixed size, the
// menus, the "Reports" button and the display model rendered by the window.
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <fstream>

#include "engine/paths.h"
#include "engine/runcontrol.h"
#include "tests/db/db_fixture.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/twips.h"

namespace velmora::test {
namespace {

using SensorListTest = MainWindowTest;

// Sensors 1, 2 and 5 with a maximum of 5 give one line per number from 1 to 5, the unused numbers
// 3 and 4 as bare "n/ " lines, so a row is always its sensor number minus one.
TEST_F(SensorListTest, ListsEveryNumberAndSelectingAnEmptySlotShowsIt) {
    MakeSensors({{1, "a"}, {2, "b"}, {5, "c"}}, 5);
    frm->ResetSensorList();

    EXPECT_EQ(Lines(), (std::vector<std::string>{"1/ a", "2/ b", "3/ ", "4/ ", "5/ c"}));
    // The rebuild selects the first line and refreshes the detail panel with it.
    EXPECT_EQ(frm->GetCurrentSensor(), 1);
    EXPECT_EQ(Frame()->title().toStdString(), "Shift0: Sensor 1/ a");

    // Row 3 is an empty slot, yet clicking it still selects sensor 4 and the frame title follows
    // it with an empty name after the slash.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->visualItemRect(List()->item(3)).center());
    EXPECT_EQ(frm->GetCurrentSensor(), 4);
    EXPECT_EQ(Frame()->title().toStdString(), "Shift0: Sensor 4/ ");
}

// Each case starts from eight sensors with row 6 (sensor 7) selected, then rebuilds with
// linesAfter lines. With 7 or 9 lines row 6 still exists and sensor 7 stays selected; with 5 lines
// it is gone and the selection falls back to the first line, sensor 1.
TEST_F(SensorListTest, ARebuildKeepsThePositionOnlyWhileItExists) {
    struct Case {
        int linesAfter;
        int selectedAfter; // sensor number
    } cases[] = {{7, 7}, {9, 7}, {5, 1}};
    for (const auto& c : cases) {
        MakeSensors({}, 8);
        frm->ResetSensorList();
        List()->setCurrentRow(6);
        ASSERT_EQ(frm->GetCurrentSensor(), 7);

        MakeSensors({{1, "first"}}, c.linesAfter);
        frm->ResetSensorList();
        EXPECT_EQ(List()->count(), c.linesAfter);
        EXPECT_EQ(frm->GetCurrentSensor(), c.selectedAfter) << c.linesAfter << " lines";
        // Only sensor 1 is given a name in the rebuild, so the title ends in "/ first" for it and
        // in "/ " for any other number.
        EXPECT_EQ(Frame()->title().toStdString(), "Shift0: Sensor " + std::to_string(c.selectedAfter) +
                                                      (c.selectedAfter == 1 ? "/ first" : "/ "));
    }
}

// With no sensors the list has no current row (-1), GetCurrentSensor reports 0, and an explicit
// UpdateSensorFrame still leaves the detail frame hidden.
TEST_F(SensorListTest, AnEmptyListHasNoSelection) {
    MakeSensors({}, 0);
    frm->ResetSensorList();
    frm->UpdateSensorFrame();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(List()->currentRow(), -1);
    EXPECT_EQ(frm->GetCurrentSensor(), 0);
    EXPECT_FALSE(Frame()->isVisible());
}

// Records shortened behind the list's back (the list is rebuilt only when told): the
// refresh shows no sensor instead of reaching past the records.
TEST_F(SensorListTest, ASelectedLineWhoseSensorIsGoneShowsNothing) {
    MakeSensors({{1, "a"}, {2, "b"}, {3, "c"}}, 3);
    frm->ResetSensorList();
    List()->setCurrentRow(2);
    ASSERT_TRUE(Frame()->isVisible());
    // The records shrink to two sensors without ResetSensorList, so row 2 (sensor 3) stays
    // selected in the list while record 3 no longer exists.
    MaxSensorNumber = 2;
    RedimSensors();

    frm->UpdateSensorFrame();
    EXPECT_EQ(frm->GetCurrentSensor(), 0);
    EXPECT_FALSE(Frame()->isVisible());
    // Google Test evaluates the streamed message only when the expectation fails, so front() is
    // reached only when texts is not empty.
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

using ShiftPanelTest = MainWindowTest;

// A selection needs both conditions. Panel index 0 pressed with no shift configured gives 0, and
// shift 3 configured with its panel (index 2) still raised gives 0. Only both together give 3; a
// panel's index is its shift number minus one.
TEST_F(ShiftPanelTest, OnlyAConfiguredShiftWithItsPanelPressedInIsSelected) {
    Display.pnlShift[0].Selected = true;
    EXPECT_EQ(frm->GetCurrentShift(), 0); // pressed in, but no shift configured

    MakeShift(3, 7, 15, true);
    EXPECT_EQ(frm->GetCurrentShift(), 0);
    Display.pnlShift[2].Selected = true;
    EXPECT_EQ(frm->GetCurrentShift(), 3);
}

TEST_F(ShiftPanelTest, ClickingAPanelSelectsItsShift) {
    MakeSensors({{1, "Inlet"}}, 1);
    MakeShift(1, 7, 15, true);
    MakeShift(2, 15, 23, false);
    Display.pnlShift[0].Selected = true;
    // The display model is pushed to the widgets before the list rebuild, so shift 1 is the
    // selected shift when the first detail refresh runs.
    DisplayOut().Changed();
    frm->ResetSensorList();
    ASSERT_EQ(frm->GetCurrentShift(), 1);

    // Clicking panel index 1 selects shift 2. It goes inset and the other three go raised, but it
    // stays red because MakeShift was told it is not running, which is also why row 2 reads "Shift
    // not running.".
    QTest::mouseClick(ShiftPanel(1), Qt::LeftButton);

    EXPECT_EQ(frm->GetCurrentShift(), 2);
    EXPECT_EQ(ShiftPanel(1)->BevelOuter(), ui::Panel3D::Inset);
    for (int k : {0, 2, 3})
        EXPECT_EQ(ShiftPanel(k)->BevelOuter(), ui::Panel3D::Raised) << k;
    EXPECT_EQ(ShiftPanel(1)->BackColor(), kColourRed); // the colour stays the run state's
    EXPECT_EQ(Frame()->title().toStdString(), "Shift2: Sensor 1/ Inlet");
    EXPECT_EQ(Value(2), "Shift not running.");
}

using MainWindowLayoutTest = MainWindowTest;

TEST_F(MainWindowLayoutTest, ControlsSitWhereTheLayoutPutsThem) {
    // Every pixel rectangle below assumes 96 dpi. For example, ShiftPanel(3) at (414, 15, 73, 52)
    // pixels is (6210, 225, 1095, 780) twips, the fourth slot of the four-shift row checked in
    // ShownPanelsShareTheRowByHowManyShiftsAreConfigured.
    ASSERT_DOUBLE_EQ(ui::ScreenLogicalDpi(), 96.0);
    // Twips at 96 dpi: 15 to a pixel; positions inside fraMain.
    EXPECT_EQ(Find<QWidget>("fraMain")->geometry(), QRect(3, 0, 496, 328));
    EXPECT_EQ(Find<QWidget>("cmdReports")->geometry(), QRect(12, 276, 157, 40));
    EXPECT_EQ(Find<QWidget>("lstSensor")->geometry(), QRect(12, 90, 157, 173));
    EXPECT_EQ(Find<QWidget>("fraSensor")->geometry(), QRect(180, 75, 307, 244));
    EXPECT_EQ(Find<QWidget>("spdDetails")->geometry(), QRect(9, 18, 289, 214));
    EXPECT_EQ(Panel("pnlBar")->geometry(), QRect(132, 333, 238, 22));
    EXPECT_EQ(ShiftPanel(3)->geometry(), QRect(414, 15, 73, 52));
    // The image is a child of its panel, not of the form, so it moves and hides with the panel.
    EXPECT_EQ(Find<QLabel>("imgVelmoraII")->parent(), Panel("pnlVelmoraII"));
    EXPECT_EQ(Find<QWidget>("lblSensor")->property("text").toString(), "Select Sensor");
    EXPECT_EQ(frm->windowTitle(), "Velmora II");

    const QFont reports = Find<QPushButton>("cmdReports")->font();
    EXPECT_TRUE(reports.bold() && reports.italic());
    EXPECT_EQ(reports.pointSize(), 12);
    EXPECT_TRUE(ShiftPanel(0)->font().bold());
    EXPECT_EQ(ShiftPanel(0)->Caption(), "Shift 1");

    // The details grid has 12 rows and 2 columns. Row index 5 is "8 Hr Average" and row 11 is
    // "STEL Max 4", and the row numbers at the left are hidden.
    auto& grid = Grid();
    EXPECT_EQ(grid.rowCount(), 12);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Item");
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    EXPECT_EQ(grid.data(grid.index(5, 0), Qt::DisplayRole).toString(), "8 Hr Average");
    EXPECT_EQ(grid.data(grid.index(11, 0), Qt::DisplayRole).toString(), "STEL Max 4");
    EXPECT_FALSE(Find<ui::DetailsGrid>("spdDetails")->verticalHeader()->isVisible());

    // The general timer is built with a one-second interval but is not started, so ticks in these
    // tests run only when a test starts it.
    QTimer* timer = Find<QTimer>("tmrGeneral");
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowLayoutTest, TheWindowSnapsBackToItsSizeAndCanBeMinimised) {
    // At 15 twips to a pixel the outer size of 7680 by 6090 twips is 512 by 406 pixels, window
    // frame included.
    const QSize outer = ui::TwipsSize(7680, 6090);
    EXPECT_EQ(frm->frameGeometry().size(), outer);
    EXPECT_TRUE(frm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frm->windowFlags() & Qt::WindowMaximizeButtonHint);

    // A resize through the widget leaves the outer size unchanged.
    frm->resize(900, 700);
    EXPECT_EQ(frm->frameGeometry().size(), outer);

    // A window manager that ignores the size hints: the resize itself is undone.
    frm->setMinimumSize(0, 0);
    frm->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize client = frm->size();
    frm->windowHandle()->resize(300, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return frm->windowHandle()->size() == client && frm->size() == client;
    })) << "window "
        << frm->windowHandle()->width() << "x" << frm->windowHandle()->height();
    EXPECT_EQ(frm->frameGeometry().size(), outer);

    // Minimising is allowed, and the client size survives it.
    frm->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->isMinimized(); }));
    EXPECT_EQ(frm->size(), client);
}

TEST_F(MainWindowLayoutTest, TheTimerDrivesTheScanCycle) {
    // With a scan rate of 0 a tick only writes "Ready". The wait allows up to 5000 ms because the
    // one-second timer fires through the event loop.
    GeneralSetup.ScanRate = 0; // the tick shows "Ready" and reads nothing
    frm->GeneralTimer()->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel("pnlScanTime")->Caption() == "Ready"; }, 5000));
    frm->GeneralTimer()->stop();
    // The date panel shows the fixture's clock, 09:00:30 on 5 March 2004, not the wall clock.
    EXPECT_EQ(Panel("pnlDateTime")->Caption(), "Mar 05, 2004. 09:00:30");
}

using MainMenuTest = MainWindowTest;

TEST_F(MainMenuTest, MenusHaveTheirCaptionsOrderAndStates) {
    std::vector<std::string> bar;
    // Captions keep their "&" mnemonic markers, so the comparison is on the raw text.
    for (QAction* a : frm->menuBar()->actions())
        bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Options", "&Help"}));

    std::vector<std::string> help;
    // The help menu is compared by objectName, so the two separators (mnuHelpLine0, mnuHelpLine1)
    // count as actions and pin the order.
    for (QAction* a : Find<QMenu>("mnuHelp")->actions())
        help.push_back(a->objectName().toStdString());
    EXPECT_EQ(help,
              (std::vector<std::string>{"mnuHelpHelp", "mnuHelpLine0", "mnuHelpObtainingtechnicalsupport",
                                        "mnuHelpUggradeInfo", "mnuHelpViewStatusLog",
                                        "mnuHelpShowStatusMessages", "mnuHelpLine1", "mnuHelpAbout"}));
    EXPECT_EQ(Action("mnuOptionsSetup")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The upgrade item is both hidden and disabled, so it can be reached neither by click nor by
    // shortcut.
    EXPECT_FALSE(Action("mnuHelpUggradeInfo")->isVisible());
    EXPECT_FALSE(Action("mnuHelpUggradeInfo")->isEnabled());
    EXPECT_FALSE(Action("mnuHelpViewStatusLog")->isVisible());
    EXPECT_FALSE(Action("mnuHelpShowStatusMessages")->isVisible());
    EXPECT_EQ(Action("mnuFileExit")->text(), "E&xit");
    EXPECT_EQ(Find<QMenu>("mnuOptionsPasswords")->title(), "&Passwords");
}

TEST_F(MainMenuTest, TechnicalSupportShowsTheContactBlock) {
    GeneralSetup.SupportContact = "Ann Smith";
    GeneralSetup.SupportCompany = "Gas Service Ltd";
    GeneralSetup.SupportAddress1 = "1 Main Road";
    GeneralSetup.SupportAddress2 = "Springfield";
    GeneralSetup.SupportPhone = "555 0100";
    GeneralSetup.SupportFax = "555 0101";
    GeneralSetup.SupportEmail = "help@example.com";
    // SetNextAnswer gives the answer the recording QtUi returns, so the box does not wait for a
    // user, and Shown() keeps every box in order.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);

    Action("mnuHelpObtainingtechnicalsupport")->trigger();

    // Exactly one box is shown, with only an OK button and no icon. The support fields fill fixed
    // places in the text, separated by the newlines shown.
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    const auto& box = ui::QtUi::Shown()[0];
    EXPECT_EQ(box.title, "Velmoraii");
    EXPECT_EQ(box.text.toStdString(),
              "For Technical Support Please Contact:\n\nAnn Smith\n\nGas Service Ltd\n"
              "1 Main Road\nSpringfield\n\n\n\nPhone: 555 0100\nFax: 555 0101\n"
              "Email: help@example.com");
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
}

// With passwords enabled, level 2 opens no setup and shows one box asking for level 3. At level 3
// the hook runs and no second box is added, so Shown() stays at one.
TEST_F(MainMenuTest, PasswordSetupNeedsLevelThree) {
    int opened = 0;
    frm->Hooks().passwordSetup = [&] { ++opened; };
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 2;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);

    Action("mnuOptionsPasswordsSetup")->trigger();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 3 Required");
    EXPECT_EQ(ui::QtUi::Shown()[0].icon, QMessageBox::NoIcon);

    CurrentPasswordLevel = 3;
    Action("mnuOptionsPasswordsSetup")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui::QtUi::Shown().size(), 1u);
}

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // These are the URLs handed over, in the order they arrived.
    std::vector<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(MainMenuTest, TheHiddenHelpItemsHideThemselvesAgain) {
    UrlCatcher catcher;
    // Routing "file" URLs here keeps the desktop from opening anything. The handler is removed
    // right after the trigger so it outlives neither the test nor the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const TempProgramFolder folder;
    // The log is written at StatusLogPath inside the temporary program folder, so the URL checked
    // below points there.
    std::ofstream(StatusLogPath) << "09/12/26 17:27:24 - frmMain.Load, Line: 0, Error: 13-Type mismatch\r\n";
    frm->ShowHiddenHelpItems();
    QAction* log = Action("mnuHelpViewStatusLog");
    QAction* messages = Action("mnuHelpShowStatusMessages");
    ASSERT_TRUE(log->isVisible() && messages->isVisible());

    log->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), folder.path() + "/VelmoraII.log");
    // Opening the log hides its menu item again.
    EXPECT_FALSE(log->isVisible());

    messages->trigger();
    // The status-messages item is checkable, and its visibility follows the check: shown while
    // checked, hidden once unchecked.
    EXPECT_TRUE(messages->isChecked());
    EXPECT_TRUE(messages->isVisible());
    messages->trigger();
    EXPECT_FALSE(messages->isChecked());
    EXPECT_FALSE(messages->isVisible());
}

TEST_F(MainMenuTest, ViewStatusLogSaysSoWhenThereIsNoLog) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const TempProgramFolder folder; // holds no log yet
    frm->ShowHiddenHelpItems();
    Action("mnuHelpViewStatusLog")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Without a log file, nothing is opened, error 53 is reported under the menu handler's name,
    // and the item still hides itself.
    EXPECT_TRUE(catcher.urls.empty());
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{"frmMain.mnuStatLog.Click, Line: 0, Error: 53-File not found"});
    EXPECT_FALSE(Action("mnuHelpViewStatusLog")->isVisible());
}

TEST_F(MainMenuTest, ReportsOpensTheSelectedShiftUnderTheHourglass) {
    MakeShift(2, 15, 23, true);
    Display.pnlShift[1].Selected = true;
    std::vector<std::pair<double, int16_t>> calls;
    bool hourglass = false;
    // The hook records the date and shift it receives and samples the override cursor during the
    // call, since the hourglass is expected only while the report opens.
    frm->Hooks().openReport = [&](double date, int16_t shift) {
        calls.emplace_back(date, shift);
        hourglass =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };

    QTest::mouseClick(Find<QPushButton>("cmdReports"), Qt::LeftButton);

    ASSERT_EQ(calls.size(), 1u);
    // The date is the clock's current time, and the shift is 2, from panel index 1.
    EXPECT_EQ(calls[0].first, clock.Now());
    EXPECT_EQ(calls[0].second, 2);
    EXPECT_TRUE(hourglass);
    // After the hook returns, the override cursor is gone again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainMenuTest, MovingOverTheBareWindowCountsAsActivity) {
    QWidget* surface = frm->centralWidget();
    const QPoint bare(2, 5); // left of fraMain
    // A null childAt proves the point really lies on the bare surface and not on a child control.
    ASSERT_EQ(surface->childAt(bare), nullptr);

    QTest::mouseMove(Find<QWidget>("lblSensor"),
                     QPoint(5, 5)); // a control that leaves the move to its parents
    // processEvents delivers the move before the check. A move over the label, which leaves it to
    // its parents, does not set LastActivityTime.
    QApplication::processEvents();
    EXPECT_EQ(LastActivityTime, 0.0);

    QTest::mouseMove(surface, bare);
    // A move over the bare surface stamps LastActivityTime with the clock's current time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastActivityTime == clock.Now(); }));
}

using MainDisplayTest = MainWindowTest;

TEST_F(MainDisplayTest, TheDisplayModelIsShown) {
    Display.pnlShift[0] = {true, true, true};
    Display.pnlShift[1] = {true, false, false};
    Display.pnlShift[2].Visible = false;
    Display.pnlShift[3].Visible = false;
    Display.pnlScanTime = " Scan in 4 secs";
    Display.pnlDateTime = "Demo Mode";
    Display.MainCaption = "Velmoraii - XYZ Corporation (Level 1 & 2)";
    Display.PasswordSetupMenuVisible = false;

    DisplayOut().Changed();

    // The first panel ends green and inset and the second red and raised. With two panels shown,
    // each is 2265 twips wide, at 2700 and 5040, the same layout as two configured shifts below.
    EXPECT_EQ(ShiftPanel(0)->BackColor(), kColourGreen);
    EXPECT_EQ(ShiftPanel(0)->BevelOuter(), ui::Panel3D::Inset);
    EXPECT_EQ(ShiftPanel(1)->BackColor(), kColourRed);
    EXPECT_EQ(ShiftPanel(1)->BevelOuter(), ui::Panel3D::Raised);
    EXPECT_EQ(ShiftPanel(0)->geometry(), ui::TwipsRect(2700, 225, 2265, 780));
    EXPECT_EQ(ShiftPanel(1)->geometry(), ui::TwipsRect(5040, 225, 2265, 780));
    EXPECT_TRUE(ShiftPanel(1)->isVisible());
    EXPECT_FALSE(ShiftPanel(2)->isVisible());
    EXPECT_FALSE(ShiftPanel(3)->isVisible());
    EXPECT_EQ(Panel("pnlScanTime")->Caption(), " Scan in 4 secs");
    EXPECT_EQ(Panel("pnlDateTime")->Caption(), "Demo Mode");
    EXPECT_EQ(frm->windowTitle(), "Velmoraii - XYZ Corporation (Level 1 & 2)");
    EXPECT_FALSE(Action("mnuOptionsPasswordsSetup")->isVisible());
}

TEST_F(MainDisplayTest, StoreAlarmShowsInRedOnTheStatusBarUntilCleared) {
    // The window is shown first, because isVisible is true only for a widget whose ancestors are
    // shown.
    frm->show();
    Display.StoreAlarm = "Records not stored since 07:12";
    DisplayOut().Changed();
    ui::Panel3D* alarm = Panel("pnlStoreAlarm");
    EXPECT_TRUE(alarm->isVisible());
    EXPECT_EQ(alarm->Caption(), "Records not stored since 07:12");
    EXPECT_EQ(alarm->ForeColor(), kColourRed);
    // The alarm takes pnlBar's exact rectangle, and the childAt check proves it is the one on top
    // there.
    EXPECT_EQ(alarm->geometry(), Panel("pnlBar")->geometry());
    // Drawn over the shift hours, and readable under its text.
    EXPECT_EQ(frm->centralWidget()->childAt(alarm->geometry().center()), alarm);
    EXPECT_EQ(alarm->accessibleName(), "Records not stored since 07:12");

    Display.StoreAlarm.clear();
    DisplayOut().Changed();
    EXPECT_FALSE(alarm->isVisible());
    // Once the text is cleared the alarm hides, and the same point reaches pnlBar again.
    EXPECT_EQ(frm->centralWidget()->childAt(alarm->geometry().center()), Panel("pnlBar"));
}

TEST_F(MainDisplayTest, ShownPanelsShareTheRowByHowManyShiftsAreConfigured) {
    struct Case {
        std::array<bool, 4> configured;
        std::array<int, 4> left; // twips inside fraMain, of each shown panel
        int width;
    };
    // Shown panels fill twips 2700 to 7305 of fraMain with 75-twip gaps, in the order of the
    // configured shifts. For example, three panels of 1485 sit at 2700, 2700+1485+75 = 4260 and
    // 4260+1485+75 = 5820, ending at 7305.
    const Case cases[] = {
        {{false, true, false, false}, {0, 2700, 0, 0}, 4605},
        {{true, false, false, true}, {2700, 0, 0, 5040}, 2265},
        {{true, false, true, true}, {2700, 0, 4260, 5820}, 1485},
        {{true, true, true, true}, {2700, 3870, 5040, 6210}, 1095},
    };
    const auto configure = [](const std::array<bool, 4>& configured) {
        for (int s = 1; s <= 4; ++s) {
            // A shift counts as configured when its Start and Stop are not both 0. At 10:00 every
            // configured 08:00 to 12:00 shift is running, which is why each shown panel is green.
            Shifts[s].Start = configured[s - 1] ? TimeSerial(8, 0, 0) : 0;
            Shifts[s].Stop = configured[s - 1] ? TimeSerial(12, 0, 0) : 0;
        }
    };
    clock.Set(2004, 3, 5, 10, 0);
    const QRect frame(QPoint(0, 0), Find<QWidget>("fraMain")->size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        configure(c.configured);
        // Shift_CheckRun is what re-lays and re-colours the panels after the times change.
        Shift_CheckRun();
        std::vector<QRect> shown;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ShiftPanel(i)->isHidden(), !c.configured[i]) << i;
            if (!c.configured[i]) continue;
            const QRect place = ShiftPanel(i)->geometry();
            EXPECT_EQ(place, ui::TwipsRect(c.left[i], 225, c.width, 780)) << i;
            EXPECT_EQ(ShiftPanel(i)->BackColor(), kColourGreen) << i;
            EXPECT_TRUE(frame.contains(place)) << i;
            for (const QRect& other : shown)
                EXPECT_FALSE(other.intersects(place)) << i;
            shown.push_back(place);
        }
    }

    // No shift configured: every panel hidden, each where it was.
    const QRect before = ShiftPanel(2)->geometry();
    // With no shift configured, every panel hides, and each keeps the rectangle of the case
    // before.
    configure({false, false, false, false});
    Shift_CheckRun();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ShiftPanel(i)->isHidden()) << i;
    EXPECT_EQ(ShiftPanel(2)->geometry(), before);
}

TEST_F(MainDisplayTest, ACloseRequestAsksTheCloseDecision) {
    bool allow = false;
    int asked = 0;
    // Each close request asks the hook once. False keeps the window open, true lets it close.
    frm->Hooks().mayClose = [&] {
        ++asked;
        return allow;
    };
    Ui().RequestClose();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frm->isVisible());

    allow = true;
    // The Exit menu item goes through the same decision, as the second count shows.
    Action("mnuFileExit")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(MainDisplayTest, MessageBoxesKeepTheirButtonsAndIcons) {
    ui::QtUi::SetNextAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(Ui().MessageBox("Please confirm to Exit Velmoraii", "Exit Velmoraii", MsgButtons::OKCancel,
                              MsgIcon::Critical),
              MsgAnswer::Cancel);
    ui::QtUi::SetNextAnswer(MsgAnswer::Yes);
    // Carriage-return pairs in the text reach the box as plain newlines.
    EXPECT_EQ(Ui().MessageBox("a\r\n\r\nb", "t", MsgButtons::YesNo, MsgIcon::None), MsgAnswer::Yes);

    ASSERT_EQ(ui::QtUi::Shown().size(), 2u);
    // OKCancel maps to Ok and Cancel buttons, Critical to the critical icon, and YesNo to Yes and
    // No buttons.
    EXPECT_EQ(ui::QtUi::Shown()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(ui::QtUi::Shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(ui::QtUi::Shown()[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ui::QtUi::Shown()[1].text, "a\n\nb");
}

} // namespace
} // namespace velmora::test

#include "frm_main_test.moc"
