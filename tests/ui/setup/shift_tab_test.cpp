/*
 * Checks the shift tab's time boxes and the time picker that Find opens over them. The picker is
 * inspected and driven from inside its own modal loop through WhenModal, while Press on the setup
 * window waits until the picker closes. ShiftTabTest adds helpers that read a cell's place in its
 * grid, list the bold cells that mark the active hour and minute, and press a cell by its number.
 * The last test checks that Save changes the running shift schedule and the main window at once,
 * and that the database keeps the hours.
 */
#include <QGridLayout>
#include <QLabel>

#include "engine/texts.h"
#include "tests/ui/setup/setup_fixture.h"
#include "ui/setup/frm_time.h"

namespace velmora::test {
namespace {

// The cases show that leading spaces and control characters are skipped, the run ends at a tab or
// NUL, and spaces around the run are dropped while inner spaces stay, so "  A B\tC" gives "A B".
TEST(ExtractAscii, KeepsTheFirstRunOfPrintableCharacters) {
    const struct {
        std::string text, run;
    } cases[] = {
        {"  A B\tC", "A B"},
        {std::string("07:45\0\0\0", 8), "07:45"},
        {"\x01\x02 12:30 ", "12:30"},
        {"", ""},
        {"   ", ""},
        {"\t\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ExtractAscii(c.text), c.run) << c.text;
}

class ShiftTabTest : public SetupTest {
  protected:
    // The cell's place in its grid as (row, column), counted from 1.
    static std::pair<int, int> PlaceOf(ui::TimeGrid* grid, int number) {
        // getItemPosition gives a zero-based row and column, so 1 is added to each.
        auto* layout = qobject_cast<QGridLayout*>(grid->layout());
        int row = 0, col = 0, rs = 0, cs = 0;
        layout->getItemPosition(layout->indexOf(grid->Cell(number)), &row, &col, &rs, &cs);
        return {row + 1, col + 1};
    }
    // The active cell of a grid is the one in bold, so this lists every active cell.
    static std::vector<int> BoldCells(ui::TimeGrid* grid) {
        std::vector<int> bold;
        for (int i = 0; i < grid->Count(); ++i)
            if (grid->Cell(i)->font().bold()) bold.push_back(i);
        return bold;
    }
    static QString Shown(ui::FrmTime& picker) { return picker.findChild<QLabel*>("lblTime")->text(); }
    // Presses a cell by its accessible name, which is its number.
    static void Pick(ui::TimeGrid* grid, int number) {
        EXPECT_TRUE(PressAccessible(FindAccessible(grid, QAccessible::Button, QString::number(number))))
            << number;
    }
};

TEST_F(ShiftTabTest, ThePickerOpensOnTheBoxsTime) {
    Shifts[1].Start = TimeSerial(7, 45, 0);
    Open();
    ShowTab(3);
    EXPECT_EQ(Text("txtStart_1"), "07:45");
    // The probe runs inside the picker's modal loop, which the Press below starts and then waits
    // out.
    const WhenModal<ui::FrmTime> probe([&](ui::FrmTime& picker) {
        EXPECT_EQ(picker.windowTitle(), "Select Shift 1 Start Time");
        EXPECT_EQ(Shown(picker), "07:45");
        EXPECT_EQ(picker.Hours()->Count(), 24);
        EXPECT_EQ(picker.Minutes()->Count(), 60);
        EXPECT_EQ(picker.Hours()->Active(), 7);
        EXPECT_EQ(picker.Minutes()->Active(), 45);
        EXPECT_EQ(BoldCells(picker.Hours()), std::vector<int>{7});
        EXPECT_EQ(BoldCells(picker.Minutes()), std::vector<int>{45});
        // The hour grid has four columns. Hour 7 sits in zero-based row 7/4 = 1 and column 7%4 =
        // 3, which is place (2, 4); hour 23 lands at (6, 4).
        EXPECT_EQ(PlaceOf(picker.Hours(), 7), std::make_pair(2, 4));
        // The minute grid has ten columns, so minute 45 sits in zero-based row 4 and column 5,
        // which is place (5, 6).
        EXPECT_EQ(PlaceOf(picker.Minutes(), 45), std::make_pair(5, 6));
        EXPECT_EQ(PlaceOf(picker.Hours(), 23), std::make_pair(6, 4));
    });
    Press(3, "Find", "Shift 1 Start Time:");
    EXPECT_TRUE(probe.Ran());
}

TEST_F(ShiftTabTest, PickingTakesEffectOnOKOnly) {
    const struct {
        const char* how;
        std::function<void(ui::FrmTime&)> leave;
        const char* box;
    } ways[] = {
        {"OK", [](ui::FrmTime& p) { PressAccessible(FindAccessible(&p, QAccessible::Button, "OK")); },
         "23:05"},
        {"title bar", [](ui::FrmTime& p) { p.close(); }, "00:00"},
        {"Esc", [](ui::FrmTime& p) { QTest::keyClick(&p, Qt::Key_Escape); }, "00:00"},
    };
    // OK takes 23:05 into the box; closing by the title bar or by Esc leaves the box at its 00:00.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Open();
        ShowTab(3);
        const WhenModal<ui::FrmTime> probe([&](ui::FrmTime& picker) {
            Pick(picker.Hours(), 23);
            EXPECT_EQ(Shown(picker), "23:00");
            Pick(picker.Minutes(), 5);
            EXPECT_EQ(Shown(picker), "23:05");
            EXPECT_EQ(BoldCells(picker.Hours()), std::vector<int>{23});
            EXPECT_EQ(BoldCells(picker.Minutes()), std::vector<int>{5});
            way.leave(picker);
        });
        Press(3, "Find", "Shift 4 Stop Time:");
        EXPECT_TRUE(probe.Ran());
        EXPECT_EQ(Text("txtStop_4"), way.box);
        EXPECT_EQ(Shifts[4].Stop, 0.0); // nothing stored before Save
        // Destroys the window so each way starts on a freshly opened one.
        setup.reset();
    }
}

TEST_F(ShiftTabTest, TextThatIsNoTimeOpensThePickerAtMidnight) {
    Open();
    ShowTab(3);
    // Text that does not parse as a time.
    Get<QLineEdit>("txtStart_2")->setText("later");
    const WhenModal<ui::FrmTime> probe([&](ui::FrmTime& picker) {
        EXPECT_EQ(Shown(picker), "00:00");
        EXPECT_EQ(BoldCells(picker.Hours()), std::vector<int>{0});
        EXPECT_EQ(BoldCells(picker.Minutes()), std::vector<int>{0});
    });
    Press(3, "Find", "Shift 2 Start Time:");
    EXPECT_TRUE(probe.Ran());
}

TEST_F(ShiftTabTest, SaveAppliesTheScheduleAtOnce) {
    // Clock 09:00: shift 1 from 08:00 covers it; shift 2 from 08:00 to 08:00 is no shift.
    MakeShift(2, 14, 22, false);
    // The main window is drawn with the old schedule before the setup window opens.
    frm->RenderDisplay();
    Open();
    ShowTab(3);
    Get<QLineEdit>("txtStart_1")->setText("08:00");
    Get<QLineEdit>("txtStop_1")->setText("17:00");
    Get<QLineEdit>("txtStart_2")->setText("08:00");
    Get<QLineEdit>("txtStop_2")->setText("08:00");
    Press(3, "Save");
    // Right after Save, shift 1 is running, with its start at 08:00 on the fake clock's day.
    EXPECT_EQ(Shifts[1].Running, 1);
    EXPECT_EQ(Shifts[1].StartTime, MakeDate(2004, 3, 5, 8, 0, 0));
    // Because its start and stop are equal, shift 2 is marked unconfigured.
    EXPECT_EQ(Shifts[2].Configured, 0);
    // The main window's status bar shows the selected shift's new hours without a scan.
    EXPECT_EQ(Panel("pnlBar")->Caption(), "Shift 1: 08:00Hrs to 17:00Hrs.");

    // After Close, shift 1's panel is shown on the main window and shift 2's is hidden.
    PressAccessible(FindAccessible(setup.get(), QAccessible::Button, "Close"));
    EXPECT_FALSE(ShiftPanel(0)->isHidden());
    EXPECT_TRUE(ShiftPanel(1)->isHidden());
    // Reload reads the saved times back from the database.
    Reload();
    EXPECT_EQ(ConvertTimeToText(Shifts[1].Start), "08:00");
    EXPECT_EQ(ConvertTimeToText(Shifts[1].Stop), "17:00");
    EXPECT_EQ(Shifts[2].Start, Shifts[2].Stop);
}

} // namespace
} // namespace velmora::test
