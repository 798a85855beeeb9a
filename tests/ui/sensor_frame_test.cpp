// The detail panel: frame caption, value column, colours and the shift hours in the
// status bar, read back from the widgets.
#include "tests/ui/main_window_fixture.h"
#include "ui/main/sensor_frame.h"

namespace velmora::test {
namespace {

const QColor kRedQ(255, 0, 0);
const QColor kBlackQ(0, 0, 0);

// Each test starts with one sensor, "Inlet", whose current value of 3.14159 shows as "3.14 ppb" at
// the two decimal places the other figures here also use.
class SensorFrameTest : public MainWindowTest {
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
    // The sensor list is rebuilt before the frame is updated, so a change of sensors or of the
    // selected shift is picked up; tests that only change figures call UpdateSensorFrame alone.
    void Refresh() {
        frm->ResetSensorList();
        DisplayOut().UpdateSensorFrame();
    }
    // Rows 4 and 8 hold no figure, so they stay empty while every other row after the first takes
    // the message, yet all twelve rows turn red, the empty ones and the current value included.
    void ExpectAllValueRows(const std::string& message) {
        EXPECT_EQ(Value(1), "3.14 ppb");
        for (int row : {2, 3, 5, 6, 7, 9, 10, 11, 12})
            EXPECT_EQ(Value(row), message) << "row " << row;
        EXPECT_EQ(Value(4), "");
        EXPECT_EQ(Value(8), "");
        for (int row = 1; row <= 12; ++row)
            EXPECT_EQ(ValueColour(row), kRedQ) << "row " << row;
    }
};

TEST_F(SensorFrameTest, WithoutShiftsEveryFigureSaysSoInRedAndTheBarKeepsItsColour) {
    RunShift1();
    Refresh();
    ASSERT_EQ(Panel("pnlBar")->ForeColor(), ui::kColourGreen);

    // Dropping the selected shift from use makes the title and bar read as shift 0 with zero
    // hours.
    Shifts[1].Configured = 0; // the selected shift is no longer in use
    DisplayOut().UpdateSensorFrame();

    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(Frame()->title().toStdString(), "Shift0: Sensor 1/ Inlet");
    ExpectAllValueRows("No Shifts setup.");
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 0: 00:00Hrs to 00:00Hrs.");
    // The bar keeps the green it had while shift 1 ran; only a shift that is in use but stopped
    // turns it red, as the next test shows.
    EXPECT_EQ(Panel("pnlBar")->ForeColor(), ui::kColourGreen);
}

TEST_F(SensorFrameTest, AShiftThatIsNotRunningIsReportedInRedWithItsHours) {
    MakeShift(2, 15, 23, false);
    Display.pnlShift[1].Selected = true;
    Refresh();

    EXPECT_EQ(Frame()->title().toStdString(), "Shift2: Sensor 1/ Inlet");
    ExpectAllValueRows("Shift not running.");
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 2: 15:00Hrs to 23:00Hrs.");
    EXPECT_EQ(Panel("pnlBar")->ForeColor(), ui::kColourRed);
}

TEST_F(SensorFrameTest, ARunningShiftShowsEveryFigureInBlack) {
    RunShift1();
    // Starting red proves the later update repaints the rows black rather than leaving a colour
    // that was black from the start.
    Shifts[1].Running = 0; // first red, so the switch back to black is seen
    Refresh();
    ASSERT_EQ(ValueColour(2), kRedQ);

    Shifts[1].Running = 1;
    SensorRec& r = Sensors[1];
    r.Min[1] = 1.5f;
    r.MinTime[1] = MakeDate(2004, 3, 5, 7, 12, 0);
    r.Max[1] = 12.5f;
    r.MaxTime[1] = MakeDate(2004, 3, 5, 8, 47, 0);
    // 2.345 is shown to two places as 2.35 in row 5, with the sample count after it.
    r.MinuteAvg = 2.345f;
    r.SampleCount = 1;
    r.Av8Hr[1] = 0.31f;
    r.Stel[1][0] = 4.0f;
    r.Stel[1][1] = 6.25f;
    r.StelTime[1][1] = MakeDate(2004, 3, 5, 8, 15, 0);
    r.Stel[1][2] = 5.0f;
    r.StelTime[1][2] = MakeDate(2004, 3, 5, 7, 30, 0);
    DisplayOut().UpdateSensorFrame();

    const std::vector<std::pair<int, std::string>> expected = {
        {1, "3.14 ppb"},
        {2, "1.50 ppb @ Mar 05, 2004. 07:12Hrs"},
        {3, "12.50 ppb @ Mar 05, 2004. 08:47Hrs"},
        {5, "2.35 ppb (1 Samples)"},
        {6, "0.31 ppb @ 25.00% thru Shift 1."}, // 120 of 480 minutes at 09:00:30
        {7, "4.00 ppb"},
        {9, "6.25 ppb @ Mar 05, 2004. 08:15Hrs"},
        {10, "5.00 ppb @ Mar 05, 2004. 07:30Hrs"},
        {11, ""}, // no STEL entered yet
        {12, ""},
    };
    for (const auto& [row, text] : expected)
        EXPECT_EQ(Value(row), text) << "row " << row;
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(ValueColour(row), kBlackQ) << "row " << row;
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 1: 07:00Hrs to 15:00Hrs.");
    EXPECT_EQ(Panel("pnlBar")->ForeColor(), ui::kColourGreen);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(SensorFrameTest, AMinimumAppearsOnceItHasATime) {
    RunShift1();
    Refresh();
    EXPECT_EQ(Value(2), "");

    Sensors[1].Min[1] = 0.42f;
    Sensors[1].MinTime[1] = MakeDate(2004, 3, 5, 9, 0, 0);
    DisplayOut().UpdateSensorFrame();
    EXPECT_EQ(Value(2), "0.42 ppb @ Mar 05, 2004. 09:00Hrs");
}

TEST_F(SensorFrameTest, NoDecimalPlacesRoundValuesAndTheShare) {
    GeneralSetup.DecimalPlaces = 0;
    SetPlaces();
    RunShift1();
    Sensors[1].Av8Hr[1] = 0.6f;
    clock.Set(2004, 3, 5, 10, 40, 59); // 220 of 480 minutes: 45.83 %
    Refresh();
    // With no decimal places an average of 0.6 shows as 1 and a share of 45.83 % as 46 %, so both
    // are rounded, not cut short.
    EXPECT_EQ(Value(6), "1 ppb @ 46% thru Shift 1.");
}

TEST_F(SensorFrameTest, AFailingCellIsReportedAndTheOthersAreStillWritten) {
    RunShift1();
    Refresh();
    ASSERT_EQ(Value(6), "0.00 ppb @ 25.00% thru Shift 1.");

    // A shift whose stop equals its start has no minutes, so working out the share divides by
    // zero.
    Shifts[1].StopTime = Shifts[1].StartTime; // a shift of no minutes
    Sensors[1].Stel[1][0] = 7.0f;
    Sensors[1].Stel[1][1] = 8.0f;
    Sensors[1].StelTime[1][1] = MakeDate(2004, 3, 5, 8, 0, 0);
    DisplayOut().UpdateSensorFrame();

    // The error is reported, and row 6 keeps its old text, while rows 7 and 9, written after it,
    // still take the new STEL figures, so one failing cell does not stop the rest.
    EXPECT_TRUE(reporter.Contains("UpdateSensorFrame, Line: 0, Error: 11-Division by zero"));
    EXPECT_EQ(Value(6), "0.00 ppb @ 25.00% thru Shift 1."); // left as it was
    EXPECT_EQ(Value(7), "7.00 ppb");
    EXPECT_EQ(Value(9), "8.00 ppb @ Mar 05, 2004. 08:00Hrs");
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 1: 07:00Hrs to 15:00Hrs.");
}

TEST_F(SensorFrameTest, WithoutASelectedSensorTheFrameHidesAndTheBarIsStillSet) {
    RunShift1();
    Refresh();
    ASSERT_TRUE(Frame()->isVisible());

    // With no sensors left, the current sensor falls to 0 and the frame hides, but the bar is
    // still set from the selected shift.
    MaxSensorNumber = 0;
    RedimSensors();
    frm->ResetSensorList();
    DisplayOut().UpdateSensorFrame();

    EXPECT_EQ(frm->GetCurrentSensor(), 0);
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_EQ(Panel("pnlBar")->Caption().toStdString(), "Shift 1: 07:00Hrs to 15:00Hrs.");
    EXPECT_TRUE(reporter.texts.empty());
}

// Whole minutes passed over whole minutes of the shift, counted at minute boundaries.
TEST(ShiftShare, CountsMinuteBoundaries) {
    // Each case gives start, stop and now as dates, and the share as a percent of the shift's
    // minutes.
    struct Case {
        double start, stop, now;
        float share;
    } cases[] = {
        {MakeDate(2004, 3, 5, 7, 0), MakeDate(2004, 3, 5, 15, 0), MakeDate(2004, 3, 5, 9, 0, 30), 25.0f},
        {MakeDate(2004, 3, 5, 7, 0), MakeDate(2004, 3, 5, 15, 0), MakeDate(2004, 3, 5, 8, 59, 59),
         119.0f / 4.8f},
        {MakeDate(2004, 3, 5, 7, 0), MakeDate(2004, 3, 5, 15, 0), MakeDate(2004, 3, 5, 7, 0, 0), 0.0f},
        // across midnight
        {MakeDate(2004, 3, 5, 22, 0), MakeDate(2004, 3, 6, 6, 0), MakeDate(2004, 3, 6, 2, 0, 0), 50.0f},
    };
    // 08:59:59 counts 119 minute boundaries of 480, so 119/4.8, about 24.79 %. Across midnight,
    // 22:00 to 06:00 is 480 minutes, and 02:00 is 240 of them, so 50 %.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ui::ShiftShare(c.start, c.stop, c.now), c.share) << FormatDate(c.now, "dd hh:mm:ss");
    }
    // One second that crosses a minute boundary counts as a whole minute.
    EXPECT_EQ(ui::MinuteBoundaries(MakeDate(2004, 3, 5, 9, 0, 59), MakeDate(2004, 3, 5, 9, 1, 0)), 1);
    // A shift of no minutes throws rather than giving a share, which is the failing cell in the
    // test above.
    EXPECT_THROW(ui::ShiftShare(1.5, 1.5, 2.0), VbError);
}

} // namespace
} // namespace velmora::test
