// The main window's shift panels through the accessibility interface, and the report
// window reached from the start-up sequence.
#include <QAccessible>

#include "app/startup.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/main/main_window_ops.h"

namespace velmora::test {
namespace {

using MainWindowAccessTest = MainWindowTest;

// The shift panels are Panel3D widgets that the accessibility layer must see as checkable buttons
// named by shift number.
TEST_F(MainWindowAccessTest, ShiftPanelsAreButtonsWhoseCheckedStateIsTheSelection) {
    MakeShift(1, 7, 15, true);
    MakeShift(2, 15, 23, false);
    // RenderDisplay pushes Display onto the panels; without it their checked state would not match
    // the selection.
    Display.pnlShift[0].Selected = true;
    frm->RenderDisplay();

    // Index 0 is shift 1, because MakeShift stores shift s at pnlShift[s - 1].
    QAccessibleInterface* one = QAccessible::queryAccessibleInterface(ShiftPanel(0));
    QAccessibleInterface* two = QAccessible::queryAccessibleInterface(ShiftPanel(1));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->role(), QAccessible::Button);
    EXPECT_EQ(one->text(QAccessible::Name).toStdString(), "Shift 1");
    EXPECT_TRUE(one->state().checkable);
    EXPECT_TRUE(one->state().checked);
    EXPECT_FALSE(two->state().checked);

    // Pressing through the interface is a click: the selection moves.
    ASSERT_NE(two->actionInterface(), nullptr);
    // The press goes through the accessibility interface, not a mouse event. Afterwards both
    // Display and the panels' checked states must show shift 2.
    two->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Display.pnlShift[1].Selected);
    EXPECT_TRUE(two->state().checked);
    EXPECT_FALSE(one->state().checked);

    // The status fields are text, not buttons.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Panel("pnlDateTime"));
    // pnlDateTime is also a Panel3D, yet it must offer no press action.
    EXPECT_EQ(bar->role(), QAccessible::StaticText);
    EXPECT_TRUE(bar->actionInterface() == nullptr ||
                !bar->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST_F(MainWindowAccessTest, TheReportOnlyStartOpensTheReportThroughTheReportsHook) {
    std::vector<std::pair<double, int16_t>> opened;
    frm->Hooks().openReport = [&](double date, int16_t shift) { opened.emplace_back(date, shift); };
    ui::FrmMainOps ops(*frm);
    // The hook must be called once, with the date passed through unchanged and shift 1.
    ops.OpenReportWindow(MakeDate(2004, 3, 5, 14, 7, 9));
    EXPECT_EQ(opened, (std::vector<std::pair<double, int16_t>>{{MakeDate(2004, 3, 5, 14, 7, 9), 1}}));
}

} // namespace
} // namespace velmora::test
