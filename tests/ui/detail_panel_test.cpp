// The main window's detail panel: the texts and colours built for it (tested on their own
// in tests/views) reach the frame, the grid and the status bar, and what was not built is
// left as the widgets show it.
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

const QColor kRedQ(255, 0, 0);
const QColor kBlackQ(0, 0, 0);

class DetailPanelTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeSensors({{1, "Inlet"}}, 1);
        Sensors[1].Current = 3.14159f;
    }
    // Shift 1 07:00-15:00 on 5 March 2004, running and selected.
    void RunShift1() {
        MakeShift(1, 7, 15, true);
        Shifts[1].StartTime = MakeDate(2004, 3, 5, 7, 0, 0);
        Shifts[1].StopTime = MakeDate(2004, 3, 5, 15, 0, 0);
        Display.pnlShift[0].Selected = true;
    }
    void Refresh() {
        frm->ResetSensorList();
        DisplayOut().UpdateSensorFrame();
    }
};

TEST_F(DetailPanelTest, TextsAndColoursReachTheWidgetsAndTheBarKeepsItsColourWithoutAShift) {
    RunShift1();
    Shifts[1].Running = 0;
    Refresh();
    EXPECT_EQ(Frame()->title().toStdString(), "Shift1: Sensor 1/ Inlet");
    EXPECT_EQ(Value(2), "Shift not running.");
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(ValueColour(row), kRedQ) << "row " << row;

    Shifts[1].Running = 1;
    Sensors[1].Stel[1][0] = 4.0f;
    DisplayOut().UpdateSensorFrame();
    EXPECT_EQ(Value(1), "3.14 ppb");
    EXPECT_EQ(Value(6), "0.00 ppb @ 25.00% thru Shift 1."); // 120 of 480 minutes at 09:00:30
    EXPECT_EQ(Value(7), "4.00 ppb");
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(ValueColour(row), kBlackQ) << "row " << row;
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 1: 07:00Hrs to 15:00Hrs.");
    ASSERT_EQ(Panel("pnlBar")->ForeColor(), kColourGreen);

    Shifts[1].Configured = 0; // the selected shift is no longer in use
    DisplayOut().UpdateSensorFrame();
    EXPECT_EQ(Frame()->title().toStdString(), "Shift0: Sensor 1/ Inlet");
    EXPECT_EQ(Value(2), "No Shifts setup.");
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 0: 00:00Hrs to 00:00Hrs.");
    EXPECT_EQ(Panel("pnlBar")->ForeColor(), kColourGreen);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(DetailPanelTest, ACellThatFailedKeepsItsTextAndTheOthersAreStillWritten) {
    RunShift1();
    Refresh();
    ASSERT_EQ(Value(6), "0.00 ppb @ 25.00% thru Shift 1.");

    Shifts[1].StopTime = Shifts[1].StartTime; // a shift of no minutes
    Sensors[1].Stel[1][0] = 7.0f;
    DisplayOut().UpdateSensorFrame();

    EXPECT_TRUE(reporter.Contains("UpdateSensorFrame, Line: 0, Error: 11-Division by zero"));
    EXPECT_EQ(Value(6), "0.00 ppb @ 25.00% thru Shift 1."); // left as it was
    EXPECT_EQ(Value(7), "7.00 ppb");
}

TEST_F(DetailPanelTest, WithoutASelectedSensorTheFrameHidesAndTheBarIsStillSet) {
    RunShift1();
    Refresh();
    ASSERT_TRUE(Frame()->isVisible());

    MaxSensorNumber = 0;
    RedimSensors();
    frm->ResetSensorList();
    DisplayOut().UpdateSensorFrame();

    EXPECT_EQ(frm->GetCurrentSensor(), 0);
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 1: 07:00Hrs to 15:00Hrs.");
    EXPECT_TRUE(reporter.texts.empty());
}

} // namespace
} // namespace velmora::test
