// A process killed in the middle of a store: the file must hold every occurrence whole,
// either as the previous minute left it or as the new minute wrote it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "db/dao/dao.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/kill_harness.h"

namespace velmora {
namespace {

constexpr int16_t kSensors = 256;
const double kDay = MakeDate(2004, 3, 5);

// The statistics of minute k: every value names the minute and the sensor.
float Value(int k, int n, int field) {
    return static_cast<float>(k * 10000 + n * 10 + field);
}

void SetMinute(int k) {
    for (int16_t s = 1; s <= 4; ++s)
        for (int n = 1; n <= kSensors; ++n) {
            SensorRec& r = Sensors[n];
            r.Min[s] = Value(k, n, 1);
            r.Max[s] = Value(k, n, 2);
            r.Av8Hr[s] = Value(k, n, 3);
            r.MaxTime[s] = kDay + k / 1440.0;
            for (int j = 0; j <= 4; ++j)
                r.Stel[s][j] = Value(k, n, 4 + j);
        }
}

void SetUpRun() {
    ResetRecords();
    MaxSensorNumber = kSensors;
    RedimSensors();
    for (int16_t s = 1; s <= 4; ++s) {
        Shifts[s].Running = 1;
        Shifts[s].StartTime = kDay + (s - 1) * 0.25;
        Shifts[s].StopTime = kDay + s * 0.25;
        GetLastStoreData(s);
    }
}

class StoreKillTest : public test::DbTest {
  protected:
    // Every occurrence holds its sensors 1..kSensors in order, all of one minute; returns
    // that minute (the same for all four: one minute is one transaction).
    int CheckWhole() {
        SetUpRun(); // as a restarted program: open the file, restore each running shift
        int minute = -1;
        for (int16_t s = 1; s <= 4; ++s) {
            Database db =
                DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(kDay), false, false, kStoreConnect);
            Recordset rs = db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
            int n = 0;
            while (!rs.Eof()) {
                ++n;
                EXPECT_EQ(rs.Fields("Sensor_No").Value().Number(), n);
                const auto min = static_cast<int>(rs.Fields("Min").Value().Number());
                const int k = min / 10000;
                if (minute < 0) minute = k;
                EXPECT_EQ(k, minute) << "shift " << s << " sensor " << n;
                for (int j = 0; j <= 4; ++j)
                    EXPECT_EQ(Sensors[n].Stel[s][j], Value(minute, n, 4 + j))
                        << "shift " << s << " sensor " << n;
                EXPECT_EQ(Sensors[n].Av8Hr[s], Value(minute, n, 3));
                rs.MoveNext();
            }
            EXPECT_EQ(n, kSensors) << "shift " << s;
        }
        return minute;
    }

    static pid_t Start(int& readFd, int killAt) {
        return test::StartChild(readFd, [killAt](int fd) {
            test::StoreLoop(fd, killAt, SetUpRun, [](int k) {
                SetMinute(k);
                Shift_StoreData();
            });
        });
    }
};

// Killed by itself after the n-th record update of minute 2: nothing of minute 2 is in
// the file, whether the kill came after the first record, in the middle of a shift,
// between two shifts or after the very last record before the commit.
TEST_F(StoreKillTest, KilledAfterAnyRecordOfTheMinuteLeavesThePreviousMinute) {
    const int m = kSensors;
    for (int killAt : {1, m / 2, m, m + 1, 3 * m + 7, 4 * m}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(GetStoreFile(kDay));
        EXPECT_EQ(test::RunUntilItKillsItself([killAt](int& fd) { return Start(fd, killAt); }), 1);
        EXPECT_EQ(CheckWhole(), 1);
    }
}

// Killed from outside at a random moment of a later store.
TEST_F(StoreKillTest, KilledAtARandomMomentLeavesOneWholeMinute) {
    std::mt19937 random(20040305);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::filesystem::remove(GetStoreFile(kDay));
        const int done = test::KillDuringAStore([](int& fd) { return Start(fd, 0); }, random);
        ASSERT_GE(done, 2);
        EXPECT_GE(CheckWhole(), done);
    }
}

} // namespace
} // namespace velmora
