// The minute history written by the running program: the tick's minute sequence stores
// the average its calculations used, before the next minute re-seeds it.
#include <gtest/gtest.h>

#include "db/minute_history.h"
#include "tests/app/app_fixture.h"

namespace velmora {
namespace {

using MinuteHistoryRun = test::AppFixture;

TEST_F(MinuteHistoryRun, TheStoredAverageIsTheOneTheMinutesCalculationsUsed) {
    AddSensor(1, 1);
    AddSensor(2, 2);
    Sensors[2].Enabled = 0;
    tags.input[0] = 4;
    tags.input[1] = 50;
    SetShift(1, "07:00", "15:00");
    clock.Set(2004, 3, 5, 6, 59, 30);
    RunFor(60); // 07:00:30: the shift started at the 07:00 minute run
    ASSERT_EQ(Shifts[1].Running, 1);
    tags.input[0] = 8;
    RunFor(35); // 07:01:05: the 07:00 minute is calculated and stored
    ASSERT_GT(Sensors[1].Av8Hr[1], 0);

    const std::vector<MinuteValue> rows = LoadMinuteHistory(1, Shifts[1].StartTime, Shifts[1].StopTime);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].minute, MinuteNumber(MakeDate(2004, 3, 5, 7, 0, 0)));
    // The shift's first calculation: 8-hour average = (0 * 479 + minute average) / 480.
    EXPECT_EQ(rows[0].average / 480.0f, Sensors[1].Av8Hr[1]);
    EXPECT_GT(rows[0].average, 4.0f); // both readings of the minute, not the re-seeded one
    EXPECT_LT(rows[0].average, 8.0f);
    EXPECT_TRUE(LoadMinuteHistory(2, Shifts[1].StartTime, Shifts[1].StopTime).empty());

    RunFor(60); // the 07:01 minute: all 8
    const ExposureFigures f =
        OccurrenceExposure(1, Shifts[1].StartTime, Shifts[1].StopTime, Shifts[1].StopTime);
    EXPECT_EQ(f.minutes, 2);
    EXPECT_DOUBLE_EQ(f.twa, (static_cast<double>(rows[0].average) + 8.0) / 480);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

TEST_F(MinuteHistoryRun, ALateTickStoresTheReadingsUnderTheMinuteTheyWereTakenIn) {
    AddSensor(1, 1);
    tags.input[0] = 6;
    SetShift(1, "07:00", "15:00");
    clock.Set(2004, 3, 5, 6, 59, 30);
    RunFor(150); // 07:02:00: the 07:00 and 07:01 minutes are stored
    tags.input[0] = 10;
    RunFor(30); // readings of 10 through 07:02:30, then the machine stalls
    clock.Set(2004, 3, 5, 7, 4, 10);
    tags.input[0] = 2;
    RunFor(1); // the first tick after the stall closes the 07:02 minute

    const std::vector<MinuteValue> rows = LoadMinuteHistory(1, Shifts[1].StartTime, Shifts[1].StopTime);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].minute, MinuteNumber(MakeDate(2004, 3, 5, 7, 2, 0)));
    EXPECT_GT(rows[2].average, 6.0f); // the 07:02 readings, not a minute nobody read
    // The next minute closes the 07:04 minute, after the gap left by the stall.
    RunFor(60);
    const std::vector<MinuteValue> after = LoadMinuteHistory(1, Shifts[1].StartTime, Shifts[1].StopTime);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[3].minute, MinuteNumber(MakeDate(2004, 3, 5, 7, 4, 0)));
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

} // namespace
} // namespace velmora
