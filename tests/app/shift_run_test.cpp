// Whole shifts driven by the fake clock through the tick, with the real store files.
#include <gtest/gtest.h>

#include <vector>

#include "db/store.h"
#include "engine/engine.h"
#include "tests/app/app_fixture.h"

namespace velmora {
namespace {

using ShiftRun = test::AppFixture;

// Empties the statistics of shift s of every sensor, so a restore has to bring them back.
void ForgetStatistics(long s) {
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        SensorRec& r = Sensors[n];
        r.Min[s] = r.Max[s] = r.Av8Hr[s] = 0;
        r.MinTime[s] = r.MaxTime[s] = 0;
        for (long k = 0; k <= 4; ++k) {
            r.Stel[s][k] = 0;
            r.StelTime[s][k] = 0;
        }
    }
}

TEST_F(ShiftRun, DayShiftGets481CalculationsAndStoresTheirResult) {
    AddSensor(1, 1, 10);
    AddSensor(2, 2);
    tags.input[0] = 100;
    tags.input[1] = 20;
    SetShift(1, "07:00", "15:00");
    GeneralSetup.AutoPrint = 1;
    clock.Set(2004, 3, 5, 6, 59, 30);

    RunFor(8 * 3600 + 60); // to 15:00:30, after the 15:00 minute run
    ASSERT_EQ(Shifts[1].Running, 1);
    // 480 calculations of a minute of 100, each step rounded to single; 100 x (1 - (479/480)^480)
    // = 63.25041 in exact arithmetic.
    EXPECT_EQ(Sensors[1].Av8Hr[1], 63.2504082f);
    EXPECT_NEAR(Sensors[1].Av8Hr[1], 63.25041f, 0.00005f);

    RunFor(60); // 15:01:30: the last minute is calculated and stored, then the shift ends
    EXPECT_EQ(Shifts[1].Running, 0);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 0);
    EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{1, DateSerial(2004, 3, 5)}}));

    GetLastStoreData(1); // the occurrence of 07:00 is still the shift's last one
    const SensorRec& r = Sensors[1];
    EXPECT_EQ(r.Av8Hr[1], 63.3269691f); // 481 calculations
    // Single-precision steps settle a hair below 100: 99.9999161 x 14 + 100, over 15, is itself.
    EXPECT_EQ(r.Stel[1][0], 99.9999161f);
    EXPECT_EQ(r.Stel[1][1], r.Stel[1][0]); // the highest STEL is where it settled
    EXPECT_GE(r.Stel[1][1], r.Stel[1][2]);
    EXPECT_GE(r.Stel[1][2], r.Stel[1][3]);
    EXPECT_GE(r.Stel[1][3], r.Stel[1][4]);
    EXPECT_GT(r.Stel[1][4], 0);
    // The first reading of the shift is the scan after the 07:00 run at 07:00:01.
    EXPECT_EQ(r.Min[1], 100);
    EXPECT_EQ(r.Max[1], 100);
    EXPECT_EQ(DateToSeconds(r.MinTime[1]), DateToSeconds(MakeDate(2004, 3, 5, 7, 0, 6)));
    EXPECT_EQ(DateToSeconds(r.MaxTime[1]), DateToSeconds(MakeDate(2004, 3, 5, 7, 0, 6)));
    EXPECT_EQ(Sensors[2].Av8Hr[1], 12.6654005f); // 481 calculations of 20
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

TEST_F(ShiftRun, RestartInsideAShiftContinuesFromTheStoreFile) {
    AddSensor(1, 1);
    tags.input[0] = 100;
    SetShift(1, "07:00", "15:00");
    clock.Set(2004, 3, 5, 9, 59, 30);
    RunFor(11 * 60); // to 10:10:30; the shift started at 09:59:31 and was calculated 11 times
    const SensorRec before = Sensors[1];
    ASSERT_EQ(before.Av8Hr[1], 2.26794386f); // 11 calculations of 100

    // A new program: statistics and run state gone, then the start-up's first scan and shift check.
    ForgetStatistics(1);
    Shifts[1].Running = Shifts[1].WasRunning = 0;
    Shifts[1].StartTime = Shifts[1].StopTime = 0;
    Sensors[1].Current = Sensors[1].MinuteAvg = Sensors[1].SampleCount = 0;
    LastMinute = 0;
    LastScanTime = clock.Now() + 15.0 / 86400;
    Sensors_Input();
    Shift_CheckRun();
    EXPECT_EQ(DateToSeconds(Shifts[1].StartTime), DateToSeconds(MakeDate(2004, 3, 5, 7, 0, 0)));
    EXPECT_EQ(Sensors[1].Av8Hr[1], before.Av8Hr[1]);
    EXPECT_EQ(Sensors[1].Stel[1], before.Stel[1]);
    EXPECT_EQ(Sensors[1].StelTime[1], before.StelTime[1]);
    EXPECT_EQ(Sensors[1].MinTime[1], before.MinTime[1]);

    // The first timed scan, at 10:10:50, is a minute run (minute 10 differs from 0);
    // the next follows at 10:11:00.
    RunFor(20);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 2.47155237f); // the 12th calculation
    RunFor(15);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 2.6747365f); // the 13th
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

TEST_F(ShiftRun, OverlappingShiftsKeepTheirOwnRecords) {
    AddSensor(1, 1);
    tags.input[0] = 50;
    SetShift(1, "10:00", "10:05");
    SetShift(2, "10:03", "10:10");
    GeneralSetup.AutoPrint = 1;
    clock.Set(2004, 3, 5, 9, 59, 30);
    RunFor(4 * 60); // 10:03:30: both running
    EXPECT_EQ(Shifts[1].Running, 1);
    EXPECT_EQ(Shifts[2].Running, 1);
    RunFor(9 * 60); // 10:12:30: both ended
    EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{1, DateSerial(2004, 3, 5)},
                                                                              {2, DateSerial(2004, 3, 5)}}));

    GetLastStoreData(1);
    GetLastStoreData(2);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 0.621753812f); // six calculations of 50: 10:01 .. 10:06
    EXPECT_EQ(Sensors[1].Av8Hr[2], 0.82728219f);  // eight: 10:04 .. 10:11
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

TEST_F(ShiftRun, DaysOfShiftsAcrossMonthEnd) {
    // Three shifts over two days and a month end, one tick a minute as a slow timer
    // might deliver: each occurrence is printed for the day it started, and the night
    // shift that began on 31 March is restored from the March file on 1 April.
    AddSensor(1, 1);
    tags.input[0] = 30;
    SetShift(1, "06:00", "13:59");
    SetShift(2, "14:00", "21:59");
    SetShift(3, "22:00", "05:59");
    GeneralSetup.AutoPrint = 1;
    GeneralSetup.ScanRate = 60;
    clock.Set(2004, 3, 30, 5, 0, 0);
    for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
        clock.AdvanceMinutes(1);
        TmrGeneral_Tick();
    }
    // From 30 March 05:00 to 1 April 05:00: ends at 06:00, 14:00 and 22:00 each day.
    const std::vector<test::RecordingPrinter::Request> expected = {
        {3, DateSerial(2004, 3, 29)}, {1, DateSerial(2004, 3, 30)}, {2, DateSerial(2004, 3, 30)},
        {3, DateSerial(2004, 3, 30)}, {1, DateSerial(2004, 3, 31)}, {2, DateSerial(2004, 3, 31)},
    };
    EXPECT_EQ(printer.requests, expected);
    EXPECT_EQ(Shifts[3].Running, 1);
    EXPECT_EQ(DateToSeconds(Shifts[3].StartTime), DateToSeconds(MakeDate(2004, 3, 31, 22, 0, 0)));
    const float av = Sensors[1].Av8Hr[3];
    EXPECT_GT(av, 0);

    ForgetStatistics(3);
    Shifts[3].WasRunning = 0; // as at a restart
    Shift_CheckRun();
    EXPECT_EQ(Sensors[1].Av8Hr[3], av);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

} // namespace
} // namespace velmora
