// The trend's model without a window: which occurrence a shift shows, one value per minute
// with gaps kept as gaps, the standard figures as the exposure code computes them, and the
// limit lines exactly when the sensor has limits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/exposure.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/fakes/program_state.h"
#include "views/trend_series.h"

namespace velmora::test {
namespace {

TEST(TrendOccurrence, RunningOccurrenceElseTheOneThatBeganLast) {
    ProgramStateReset state;
    Shifts[1].Start = TimeSerial(7, 0, 0);
    Shifts[1].Stop = TimeSerial(15, 0, 0);
    Shifts[2].Start = TimeSerial(22, 0, 0);
    Shifts[2].Stop = TimeSerial(6, 0, 0);
    struct Case {
        int16_t shift;
        double now;
        double start, stop;
    } cases[] = {
        // Before today's day shift: yesterday's; after it: today's.
        {1, MakeDate(2004, 3, 5, 6, 30, 0), MakeDate(2004, 3, 4, 7, 0, 0), MakeDate(2004, 3, 4, 15, 0, 0)},
        {1, MakeDate(2004, 3, 5, 16, 0, 0), MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0)},
        // The night shift across midnight and across the month's end, seen the next morning.
        {2, MakeDate(2004, 4, 1, 10, 0, 0), MakeDate(2004, 3, 31, 22, 0, 0), MakeDate(2004, 4, 1, 6, 0, 0)},
        {2, MakeDate(2004, 4, 1, 23, 0, 0), MakeDate(2004, 4, 1, 22, 0, 0), MakeDate(2004, 4, 2, 6, 0, 0)},
        // Not configured (start = stop) and out of range: none.
        {3, MakeDate(2004, 3, 5, 9, 0, 0), 0, 0},
        {0, MakeDate(2004, 3, 5, 9, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        const TrendOccurrence o = ShownOccurrence(c.shift, c.now);
        EXPECT_EQ(DateToSeconds(o.start), DateToSeconds(c.start)) << c.shift << " " << FormatDate(c.now, "dd hh:nn");
        EXPECT_EQ(DateToSeconds(o.stop), DateToSeconds(c.stop)) << c.shift << " " << FormatDate(c.now, "dd hh:nn");
    }
    // A running shift shows the occurrence the run control started, whatever the clock says.
    Shifts[1].Running = 1;
    Shifts[1].StartTime = MakeDate(2004, 3, 5, 7, 0, 0);
    Shifts[1].StopTime = MakeDate(2004, 3, 5, 15, 0, 0);
    EXPECT_EQ(ShownOccurrence(1, MakeDate(2004, 3, 6, 1, 0, 0)).start, Shifts[1].StartTime);
}

class TrendSeriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MaxSensorNumber = 2;
        RedimSensors();
        SizeLimits();
        Sensors[1].Name = "CO Pump";
        GeneralSetup.Units = "ppm";
        GeneralSetup.DecimalPlaces = 2;
        SetPlaces();
    }
    int64_t M(int hour, int minute) const { return MinuteNumber(MakeDate(2004, 3, 5, hour, minute, 0)); }

    ProgramStateReset state;
    const TrendOccurrence occurrence{MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0)};
};

TEST_F(TrendSeriesTest, OneValuePerMinuteUpToTheLastStoredOneWithGapsLeftOpen) {
    // 07:00..07:04 stored but 07:02, and a row from before the occurrence that must not count.
    const std::vector<MinuteValue> rows = {
        {M(6, 59), 50.0f}, {M(7, 0), 2.0f}, {M(7, 1), 4.0f}, {M(7, 3), 6.0f}, {M(7, 4), 8.0f}};
    // 07:05:40: the 07:05 minute is in progress, 07:04 is the last the store can hold.
    const TrendSeries t = BuildTrendSeries(1, 1, occurrence, rows, MakeDate(2004, 3, 5, 7, 5, 40));
    ASSERT_EQ(t.lines.size(), size_t{kTrendLineCount});
    ASSERT_EQ(t.Count(), 5u);
    for (const TrendLine& line : t.lines)
        EXPECT_EQ(line.values.size(), 5u) << line.name;
    const std::vector<double>& avg = t.lines[kLineMinuteAverage].values;
    EXPECT_EQ(avg[0], 2.0);
    EXPECT_TRUE(std::isnan(avg[2]));
    EXPECT_EQ(avg[4], 8.0);

    // The standard figures are the exposure code's over the same minutes: the gap counts zero.
    const ExposureFigures expected = ComputeExposure(rows, M(7, 0), M(7, 4));
    EXPECT_EQ(t.lines[kLineTwaSoFar].values, expected.twaSoFar);
    EXPECT_EQ(t.lines[kLineRollingStel].values, expected.rollingStel);
    EXPECT_DOUBLE_EQ(t.lines[kLineTwaSoFar].values[4], 20.0 / 480);
    EXPECT_DOUBLE_EQ(t.lines[kLineRollingStel].values[3], 12.0 / 15);
    EXPECT_EQ(t.figures.minutes, 4);

    // The exponential figures hold over the gap instead of folding in a zero.
    const std::vector<double>& exp8 = t.lines[kLineExpAverage].values;
    EXPECT_EQ(exp8[2], exp8[1]);
    EXPECT_GT(exp8[3], exp8[2]);

    // Hover texts: the minute's time and values; a gap says so.
    EXPECT_EQ(t.IndexAt(MakeDate(2004, 3, 5, 7, 3, 59)), 3);
    EXPECT_EQ(t.IndexAt(MakeDate(2004, 3, 5, 7, 5, 0)), -1);
    EXPECT_EQ(t.ValueText(0).rfind("07:00  Minute average 2.00 ppm; 8-h TWA so far (sum/480) 0.00 ppm", 0), 0u)
        << t.ValueText(0);
    EXPECT_NE(t.ValueText(2).find("07:02  Minute average: no reading"), std::string::npos) << t.ValueText(2);
    EXPECT_NE(t.ValueText(3).find("15-min rolling mean 0.80 ppm"), std::string::npos) << t.ValueText(3);
}

TEST_F(TrendSeriesTest, NothingBeforeTheFirstMinuteIsOverAndAFinishedOccurrenceEndsAtItsStopMinute) {
    const std::vector<MinuteValue> rows = {{M(7, 0), 2.0f}, {M(15, 0), 3.0f}, {M(15, 1), 9.0f}};
    EXPECT_EQ(BuildTrendSeries(1, 1, occurrence, rows, MakeDate(2004, 3, 5, 7, 0, 30)).Count(), 0u);
    // Seen the next day: every minute of 07:00..15:00, the stop minute included.
    const TrendSeries t = BuildTrendSeries(1, 1, occurrence, rows, MakeDate(2004, 3, 6, 9, 0, 0));
    ASSERT_EQ(t.Count(), 481u);
    EXPECT_EQ(t.lines[kLineMinuteAverage].values.back(), 3.0);
    EXPECT_EQ(t.figures.minutes, 2);
    // No occurrence (shift not configured): no lines to draw, and the summary says so.
    const TrendSeries none = BuildTrendSeries(1, 3, {}, rows, MakeDate(2004, 3, 6, 9, 0, 0));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(none.Summary(), "No minutes stored yet. Limits: none.");
}

TEST_F(TrendSeriesTest, LimitLinesExactlyForTheLimitsTheSensorHas) {
    struct Case {
        float av8Hr, stel, ceiling, low;
        std::vector<std::string> names;
    } cases[] = {
        {0, 0, 0, 0, {}},
        {5, 0, 0, 0, {"8-h limit"}},
        {0, 15, 0, 0, {"STEL limit"}},
        {5, 15, 25, 0, {"8-h limit", "STEL limit", "Ceiling"}},
        {0, 0, 0, 19.5f, {"Low limit"}},
        {0, 0, 0, -1, {}},
        {-1, 0, 25, 0, {"Ceiling"}}, // last: the chart's height below goes by it
    };
    for (const Case& c : cases) {
        SensorLimits[1].Av8Hr = c.av8Hr;
        SensorLimits[1].Stel = c.stel;
        SensorLimits[1].Ceiling = c.ceiling;
        SensorLimits[1].LowLimit = c.low;
        const TrendSeries t = BuildTrendSeries(1, 1, occurrence, {}, MakeDate(2004, 3, 5, 9, 0, 0));
        std::vector<std::string> names;
        for (const TrendLimit& l : t.limits)
            names.push_back(l.name);
        EXPECT_EQ(names, c.names) << c.av8Hr << " " << c.stel << " " << c.ceiling << " " << c.low;
    }
    // The chart is tall enough for the highest limit even when the readings are low.
    EXPECT_EQ(BuildTrendSeries(1, 1, occurrence, {{M(7, 0), 2.0f}}, MakeDate(2004, 3, 5, 9, 0, 0)).Highest(),
              25.0);
    EXPECT_NE(BuildTrendSeries(1, 1, occurrence, {}, MakeDate(2004, 3, 5, 9, 0, 0)).Summary().find("Ceiling 25.00 ppm"),
              std::string::npos);
}

TEST(TrendTicks, StepsOfOneTwoOrFiveReachingTheTop) {
    struct Case {
        double top;
        std::vector<double> ticks;
    } cases[] = {
        {0, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {7.3, {0, 2, 4, 6, 8}},
        {25, {0, 5, 10, 15, 20, 25}},
        {0.031, {0, 0.01, 0.02, 0.03, 0.04}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = NiceTicks(c.top, 6);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.top;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << c.top;
    }
}

} // namespace
} // namespace velmora::test
