// The TWA and the highest 15-minute rolling mean from minute values, against figures
// worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "engine/exposure.h"
#include "runtime/oledate.h"

namespace velmora {
namespace {

const int64_t k0700 = MinuteNumber(MakeDate(2004, 3, 5, 7, 0, 0));

// Minutes first..first+count-1 at one value.
void Fill(std::vector<MinuteValue>& v, int64_t first, int count, float value) {
    for (int i = 0; i < count; ++i)
        v.push_back({first + i, value});
}

// 07:00-07:09 at 2, a gap 07:10-07:14, 07:15-07:29 at 4, a gap at 07:30, 07:31-07:34 at 1:
// sum 20 + 60 + 4 = 84.
std::vector<MinuteValue> ShiftWithGaps() {
    std::vector<MinuteValue> v;
    Fill(v, k0700, 10, 2);
    Fill(v, k0700 + 15, 15, 4);
    Fill(v, k0700 + 31, 4, 1);
    return v;
}

TEST(Exposure, GapsCountAsZeroInTheTwaAndInEveryWindow) {
    const ExposureFigures f = ComputeExposure(ShiftWithGaps(), k0700, k0700 + 479);
    EXPECT_DOUBLE_EQ(f.twa, 84.0 / 480);
    EXPECT_EQ(f.minutes, 29);
    EXPECT_DOUBLE_EQ(f.stel, 4.0); // 07:15-07:29, over when 07:29 ends
    EXPECT_EQ(DateToSeconds(f.stelEnd), DateToSeconds(MakeDate(2004, 3, 5, 7, 30, 0)));
    ASSERT_EQ(f.twaSoFar.size(), 480u);
    ASSERT_EQ(f.rollingStel.size(), 480u);
    const struct {
        int minute; // after 07:00
        double twaSoFar;
        double rolling;
    } cases[] = {
        {0, 2.0 / 480, 2.0 / 15},    // the minutes before the start count as zero
        {9, 20.0 / 480, 20.0 / 15},  //
        {14, 20.0 / 480, 20.0 / 15}, // the gap adds nothing
        {19, 40.0 / 480, 30.0 / 15}, // 07:05-07:19: five at 2, five gaps, five at 4
        {30, 80.0 / 480, 56.0 / 15}, // 07:16-07:30: the gap at 07:30 counts zero
        {34, 84.0 / 480, 44.0 / 15}, // 07:20-07:34: ten at 4, a gap, four at 1
        {479, 84.0 / 480, 0.0},      // the shift's last window holds only gaps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minute);
        EXPECT_DOUBLE_EQ(f.twaSoFar[static_cast<size_t>(c.minute)], c.twaSoFar);
        EXPECT_NEAR(f.rollingStel[static_cast<size_t>(c.minute)], c.rolling, 1e-12);
    }
}

TEST(Exposure, ARunningOccurrenceCountsUpToItsLastMinuteOnly) {
    // At 07:20 the 07:15 stretch has not yet filled a window.
    const ExposureFigures f = ComputeExposure(ShiftWithGaps(), k0700, k0700 + 20);
    EXPECT_DOUBLE_EQ(f.twa, 44.0 / 480);
    EXPECT_DOUBLE_EQ(f.stel, 32.0 / 15); // 07:06-07:20: four at 2, six at 4
    EXPECT_EQ(DateToSeconds(f.stelEnd), DateToSeconds(MakeDate(2004, 3, 5, 7, 21, 0)));
    EXPECT_EQ(f.rollingStel.size(), 21u);
}

TEST(Exposure, MinutesOutsideTheOccurrenceAndEarlierCopiesAreIgnored) {
    std::vector<MinuteValue> v = {
        {k0700 - 1, 100},                   // before the start: another shift's minute
        {k0700, 3},       {k0700 + 1, 9},   // stored twice (the clock was set back): the later counts
        {k0700 + 1, 6},   {k0700 + 3, 100}, // after the last minute
    };
    const ExposureFigures f = ComputeExposure(v, k0700, k0700 + 2);
    EXPECT_DOUBLE_EQ(f.twa, 9.0 / 480);
    EXPECT_EQ(f.minutes, 2);
    EXPECT_DOUBLE_EQ(f.stel, 9.0 / 15);
}

TEST(Exposure, OfEqualWindowsTheEarliestIsKeptAndNothingStoredGivesNoWindow) {
    std::vector<MinuteValue> v;
    Fill(v, k0700 + 20, 15, 5);
    Fill(v, k0700 + 60, 15, 5);
    const ExposureFigures f = ComputeExposure(v, k0700, k0700 + 100);
    EXPECT_DOUBLE_EQ(f.stel, 5.0);
    EXPECT_EQ(DateToSeconds(f.stelEnd), DateToSeconds(MakeDate(2004, 3, 5, 7, 35, 0)));

    const ExposureFigures none = ComputeExposure({}, k0700, k0700 + 100);
    EXPECT_EQ(none.twa, 0);
    EXPECT_EQ(none.stel, 0);
    EXPECT_EQ(none.stelEnd, 0);
    EXPECT_EQ(none.minutes, 0);
    EXPECT_TRUE(ComputeExposure(v, k0700 + 1, k0700).twaSoFar.empty());
    // A start date of 0 (never set) against today: cut to two days, not 54 million minutes.
    EXPECT_EQ(ComputeExposure(v, 0, k0700).twaSoFar.size(), static_cast<size_t>(kMaxExposureMinutes));
}

TEST(Exposure, EveryMinuteStartOfAYearMapsBackToItsMinute) {
    // A minute start stored as n / 1440 must never read as the minute before.
    const int64_t first = MinuteNumber(MakeDate(2004, 1, 1));
    for (int64_t k = first; k < first + 366 * 1440; ++k)
        ASSERT_EQ(MinuteNumber(MinuteDate(k)), k);
    EXPECT_EQ(MinuteNumber(MakeDate(2004, 3, 31, 23, 59, 59)) + 1, MinuteNumber(MakeDate(2004, 4, 1)));
}

} // namespace
} // namespace velmora
