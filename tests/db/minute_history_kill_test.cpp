// A process killed in the middle of a minute's store: the records of the occurrences and
// the minute rows are one transaction, so the file holds both as one minute left them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/kill_harness.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

constexpr int16_t kSensors = 64;
const double kStart = MakeDate(2004, 3, 5, 7, 0, 0);
const double kStop = MakeDate(2004, 3, 5, 15, 0, 0);

// Minute k's average of sensor n (also its record's minimum), naming both.
float Value(int k, int n) {
    return static_cast<float>(k * 1000 + n);
}

void SetUpRun() {
    ResetRecords();
    MaxSensorNumber = kSensors;
    RedimSensors();
    for (int n = 1; n <= kSensors; ++n)
        Sensors[n].Enabled = 1;
    for (int16_t s = 1; s <= 2; ++s) { // two occurrences in the one file
        Shifts[s].Running = 1;
        Shifts[s].StartTime = kStart;
        Shifts[s].StopTime = kStop + s;
        CheckTableStoreData(s);
    }
}

// Minute k of the run is 07:00 + k - 1, stored at the first scan of the minute after it.
void StoreMinute(test::FakeClock& clock, int k) {
    for (int n = 1; n <= kSensors; ++n) {
        SensorRec& r = Sensors[n];
        r.MinuteAvg = Value(k, n);
        r.SampleCount = 12;
        r.Min[1] = r.Min[2] = Value(k, n);
    }
    clock.Set(kStart + k / 1440.0 + 5.0 / 86400);
    Shift_StoreData();
}

class MinuteHistoryKillTest : public test::DbTest {
  protected:
    // Both occurrences' records and every sensor's minute rows are those of minutes 1..K
    // for one K; returns K.
    static int CheckWhole() {
        // The minute rows first: the killed store left its journal behind, and the
        // history's reader must get past it on its own.
        const int minute = static_cast<int>(LoadMinuteHistory(1, kStart, kStop).size());
        for (int16_t n = 1; n <= kSensors; ++n) {
            const std::vector<MinuteValue> rows = LoadMinuteHistory(n, kStart, kStop);
            EXPECT_EQ(static_cast<int>(rows.size()), minute) << "sensor " << n;
            for (int k = 1; k <= minute && k <= static_cast<int>(rows.size()); ++k) {
                EXPECT_EQ(rows[static_cast<size_t>(k - 1)].minute, MinuteNumber(kStart) + k - 1);
                EXPECT_EQ(rows[static_cast<size_t>(k - 1)].average, Value(k, n)) << "sensor " << n;
            }
        }
        {
            Database db =
                DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(kStart), false, false, kStoreConnect);
            for (int16_t s = 1; s <= 2; ++s) {
                Shifts[s].StartTime = kStart;
                Recordset rs = db.OpenRecordset(GetRecordSetString(s), dbOpenSnapshot);
                int n = 0;
                for (; !rs.Eof(); rs.MoveNext()) {
                    ++n;
                    const int k = static_cast<int>(rs.Fields("Min").Value().Number()) / 1000;
                    EXPECT_EQ(k, minute) << "shift " << s << " sensor " << n;
                }
                EXPECT_EQ(n, kSensors) << "shift " << s;
            }
            db.Close();
        }
        return minute;
    }

    static pid_t Start(int& readFd, int killAt) {
        return test::StartChild(readFd, [killAt](int fd) {
            test::FakeClock clock;
            test::StoreLoop(fd, killAt, SetUpRun, [&clock](int k) { StoreMinute(clock, k); });
        });
    }
};

// Killed after the first record of minute 2, after the first occurrence, and after the
// last record, when only the minute rows and the commit are left.
TEST_F(MinuteHistoryKillTest, KilledBeforeTheCommitLeavesBothTablesAtThePreviousMinute) {
    for (int killAt : {1, int{kSensors}, 2 * kSensors}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(GetStoreFile(kStart));
        EXPECT_EQ(test::RunUntilItKillsItself([killAt](int& fd) { return Start(fd, killAt); }), 1);
        EXPECT_EQ(CheckWhole(), 1);
    }
}

TEST_F(MinuteHistoryKillTest, KilledAtARandomMomentLeavesBothTablesAtOneMinute) {
    std::mt19937 random(20040305);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        std::filesystem::remove(GetStoreFile(kStart));
        const int done = test::KillDuringAStore([](int& fd) { return Start(fd, 0); }, random);
        ASSERT_GE(done, 2);
        EXPECT_GE(CheckWhole(), done);
    }
}

} // namespace
} // namespace velmora
