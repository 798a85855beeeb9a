// The detail panel's texts without a window: frame caption, value column, colours and the
// shift hours of the status bar, built from the records. An unset piece is one the window
// must leave as it is, so unset and empty are told apart throughout.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "views/colours.h"
#include "views/sensor_frame.h"

namespace velmora::test {
namespace {

constexpr int32_t kPanelColour = 0x123456; // what the shift panels' colour source hands back

class SensorFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppb";
        SetPlaces();
        MaxSensorNumber = 1;
        RedimSensors();
        Sensors[1].Name = "Inlet";
        Sensors[1].Enabled = 1;
        Sensors[1].Current = 3.14159f;
    }
    // Shift s configured from hh:00 to hh:00, running or not.
    static void MakeShift(int16_t s, int startH, int stopH, bool running) {
        Shifts[s].Start = TimeSerial(startH, 0, 0);
        Shifts[s].Stop = TimeSerial(stopH, 0, 0);
        Shifts[s].Configured = 1;
        Shifts[s].Running = running ? 1 : 0;
    }
    // Shift 1 07:00-15:00 on 5 March 2004, running.
    static void RunShift1() {
        MakeShift(1, 7, 15, true);
        Shifts[1].StartTime = MakeDate(2004, 3, 5, 7, 0, 0);
        Shifts[1].StopTime = MakeDate(2004, 3, 5, 15, 0, 0);
    }
    // The panel of sensor n and shift s; records which shift panel's colour was asked for.
    SensorFrameTexts Build(int16_t n, int16_t s) {
        return BuildSensorFrame(n, s, [this](int i) {
            askedPanels.push_back(i);
            return kPanelColour;
        });
    }

    ProgramStateReset state; // first made, last gone
    FakeClock clock{MakeDate(2004, 3, 5, 9, 0, 30)};
    RecordingReporter reporter;
    std::vector<int> askedPanels;
};

// Without a running shift every figure but the reading says why, in red; rows 4 and 8 (the
// grid's spacers) are written empty. The bar's colour is the selected shift panel's, and
// without a shift it is left alone.
TEST_F(SensorFrameTest, WithoutARunningShiftEveryFigureSaysWhyInRed) {
    struct Case {
        const char* what;
        int16_t shift; // the selected shift; 0: none
        const char* caption;
        const char* message;
        const char* bar;
        std::optional<int32_t> barColour;
        std::vector<int> asked;
    } cases[] = {
        {"no shift", 0, "Shift0: Sensor 1/ Inlet", "No Shifts setup.", "Shift 0: 00:00Hrs to 00:00Hrs.",
         std::nullopt, {}},
        {"shift not running", 2, "Shift2: Sensor 1/ Inlet", "Shift not running.", "Shift 2: 15:00Hrs to 23:00Hrs.",
         kPanelColour, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeShift(2, 15, 23, false);
        askedPanels.clear();
        const SensorFrameTexts t = Build(1, c.shift);
        EXPECT_TRUE(t.frameVisible);
        EXPECT_EQ(t.frameCaption, c.caption);
        EXPECT_EQ(t.valueColour, kColourRed);
        EXPECT_EQ(t.values[0], std::nullopt); // the grid has no row 0
        for (int row = 1; row <= 12; ++row) {
            const std::string expected = row == 1 ? "3.14 ppb" : (row == 4 || row == 8) ? "" : c.message;
            EXPECT_EQ(t.values[static_cast<size_t>(row)], expected) << "row " << row;
        }
        EXPECT_EQ(t.barCaption, c.bar);
        EXPECT_EQ(t.barColour, c.barColour);
        EXPECT_EQ(askedPanels, c.asked);
    }
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(SensorFrameTest, ARunningShiftShowsEveryFigureInBlack) {
    RunShift1();
    SensorRec& r = Sensors[1];
    r.Min[1] = 1.5f;
    r.MinTime[1] = MakeDate(2004, 3, 5, 7, 12, 0);
    r.Max[1] = 12.5f;
    r.MaxTime[1] = MakeDate(2004, 3, 5, 8, 47, 0);
    r.MinuteAvg = 2.345f;
    r.SampleCount = 1;
    r.Av8Hr[1] = 0.31f;
    r.Stel[1][0] = 4.0f;
    r.Stel[1][1] = 6.25f;
    r.StelTime[1][1] = MakeDate(2004, 3, 5, 8, 15, 0);
    r.Stel[1][2] = 5.0f;
    r.StelTime[1][2] = MakeDate(2004, 3, 5, 7, 30, 0);
    r.Stel[1][3] = 4.5f; // a STEL without its time is not shown yet

    const SensorFrameTexts t = Build(1, 1);

    EXPECT_EQ(t.frameCaption, "Shift1: Sensor 1/ Inlet");
    EXPECT_EQ(t.valueColour, kColourBlack);
    const std::vector<std::pair<int, std::optional<std::string>>> expected = {
        {1, "3.14 ppb"},
        {2, "1.50 ppb @ Mar 05, 2004. 07:12Hrs"},
        {3, "12.50 ppb @ Mar 05, 2004. 08:47Hrs"},
        {4, std::nullopt}, // the spacers keep what they hold
        {5, "2.35 ppb (1 Samples)"},
        {6, "0.31 ppb @ 25.00% thru Shift 1."}, // 120 of 480 minutes at 09:00:30
        {7, "4.00 ppb"},
        {8, std::nullopt},
        {9, "6.25 ppb @ Mar 05, 2004. 08:15Hrs"},
        {10, "5.00 ppb @ Mar 05, 2004. 07:30Hrs"},
        {11, ""},
        {12, ""}, // no STEL entered yet
    };
    for (const auto& [row, text] : expected)
        EXPECT_EQ(t.values[static_cast<size_t>(row)], text) << "row " << row;
    EXPECT_EQ(t.barCaption, "Shift 1: 07:00Hrs to 15:00Hrs.");
    EXPECT_EQ(t.barColour, kPanelColour);
    EXPECT_EQ(askedPanels, std::vector<int>{0});
    EXPECT_TRUE(reporter.texts.empty());

    // A minimum without its time is not shown: written empty, so the old one goes.
    r.MinTime[1] = 0;
    EXPECT_EQ(Build(1, 1).values[2], "");
}

TEST_F(SensorFrameTest, NoDecimalPlacesRoundValuesAndTheShare) {
    GeneralSetup.DecimalPlaces = 0;
    SetPlaces();
    RunShift1();
    Sensors[1].Av8Hr[1] = 0.6f;
    clock.Set(2004, 3, 5, 10, 40, 59); // 220 of 480 minutes: 45.83 %
    EXPECT_EQ(Build(1, 1).values[6], "1 ppb @ 46% thru Shift 1.");
}

TEST_F(SensorFrameTest, AFailingPieceIsReportedAndLeftUnsetAndTheOthersAreStillBuilt) {
    RunShift1();
    Shifts[1].StopTime = Shifts[1].StartTime; // a shift of no minutes
    Sensors[1].Stel[1][0] = 7.0f;
    Sensors[1].Stel[1][1] = 8.0f;
    Sensors[1].StelTime[1][1] = MakeDate(2004, 3, 5, 8, 0, 0);

    const SensorFrameTexts t = Build(1, 1);

    EXPECT_EQ(reporter.texts, std::vector<std::string>{"UpdateSensorFrame, Line: 0, Error: 11-Division by zero"});
    EXPECT_EQ(t.values[6], std::nullopt);
    EXPECT_EQ(t.values[5], "0.00 ppb (0 Samples)");
    EXPECT_EQ(t.values[7], "7.00 ppb");
    EXPECT_EQ(t.values[9], "8.00 ppb @ Mar 05, 2004. 08:00Hrs");
    EXPECT_EQ(t.valueColour, kColourBlack);
    EXPECT_EQ(t.barCaption, "Shift 1: 07:00Hrs to 15:00Hrs.");
}

TEST_F(SensorFrameTest, WithoutASelectedSensorOnlyTheBarIsSet) {
    RunShift1();
    const SensorFrameTexts t = Build(0, 1);
    EXPECT_FALSE(t.frameVisible);
    EXPECT_EQ(t.frameCaption, std::nullopt);
    EXPECT_EQ(t.valueColour, std::nullopt);
    for (size_t row = 0; row < t.values.size(); ++row)
        EXPECT_EQ(t.values[row], std::nullopt) << "row " << row;
    EXPECT_EQ(t.barCaption, "Shift 1: 07:00Hrs to 15:00Hrs.");
    EXPECT_EQ(t.barColour, kPanelColour);
    EXPECT_TRUE(reporter.texts.empty());
}

// Whole minutes passed over whole minutes of the shift, counted at minute boundaries.
TEST(ShiftShare, CountsMinuteBoundaries) {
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
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ShiftShare(c.start, c.stop, c.now), c.share) << FormatDate(c.now, "dd hh:mm:ss");
    }
    EXPECT_EQ(MinuteBoundaries(MakeDate(2004, 3, 5, 9, 0, 59), MakeDate(2004, 3, 5, 9, 1, 0)), 1);
    EXPECT_THROW(ShiftShare(1.5, 1.5, 2.0), VbError);
}

} // namespace
} // namespace velmora::test
