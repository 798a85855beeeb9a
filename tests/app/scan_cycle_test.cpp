#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "tests/app/app_fixture.h"

namespace velmora {
namespace {

using ScanCycle = test::AppFixture;
constexpr int32_t kAvIndex = 9; // output tag 10 receives the shift 1 average

TEST_F(ScanCycle, ScanRateDecidesScansAndMinuteRuns) {
    struct Case {
        int16_t rate;
        int64_t seconds;
        int scans, minuteRuns;
        float av8Hr; // after minuteRuns - 1 calculations of a minute of 100
    };
    // Ticks from 10:03:31 on; the first tick finds the scan overdue.
    const Case cases[] = {
        {0, 120, 0, 0, 0},
        {5, 600, 120, 11, 2.06391025f}, // every 5 s; the first scan and each of the next ten minutes
        {120, 600, 5, 5, 0.830732763f}, // every other minute, each run one minute's weight
        {3600, 7200, 2, 1, 0},          // the second scan falls in minute 3 again
    };
    int day = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ResetRecords();
        tags.getTagReadingCalls = 0;
        tags.inputWrites.clear();
        tags.input[0] = 100;
        AddSensor(1, 1, kAvIndex + 1);
        SetShift(1, "00:00", "23:59");
        GeneralSetup.ScanRate = c.rate;
        clock.Set(2004, 3, day++, 10, 3, 30); // a new occurrence each time, nothing to restore
        RunFor(c.seconds);
        EXPECT_EQ(tags.getTagReadingCalls, c.scans);
        EXPECT_EQ(WritesTo(kAvIndex), c.minuteRuns);
        // The shift starts at the first run, so it is calculated from the second on.
        EXPECT_EQ(Sensors[1].Av8Hr[1], c.av8Hr);
        EXPECT_EQ(Display.pnlDateTime, FormatDate(clock.Now(), "mmm dd, yyyy. hh:mm:ss"));
        if (c.rate == 0) {
            EXPECT_EQ(Display.pnlScanTime, "Ready");
        }
    }
}

// A tag library whose read lets the event loop run for ten seconds, during which the
// timer calls the tick again (as a modal window opened inside a tick would).
class NestedLoopTags final : public TagLibrary {
  public:
    explicit NestedLoopTags(test::FakeClock& clock) : clock_(clock) {}
    float GetTagReading(int32_t) override {
        if (++reads < 3) {
            clock_.AdvanceSeconds(10);
            TmrGeneral_Tick();
        }
        return 1.0f;
    }
    int32_t SetTagReading(int32_t, float) override { return 0; }
    int32_t SetTagOutputValue(int32_t, float, int32_t, int32_t) override { return 0; }
    int32_t ReadInputModule() override { return 0; }
    int32_t IsAutoloaderRunning() override { return 1; }
    int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t, const char*) override { return 0; }
    int32_t GetTagName(int32_t, int32_t, char*, int32_t) override { return 0; }
    int reads = 0;

  private:
    test::FakeClock& clock_;
};

TEST_F(ScanCycle, ATickCalledWhileOneRunsReturnsAtOnce) {
    NestedLoopTags nested(clock);
    const auto installed = Seam<TagLibrary>::Install(&nested);
    AddSensor(1, 1);
    TmrGeneral_Tick();
    EXPECT_EQ(nested.reads, 1); // no second scan inside the first
    clock.AdvanceSeconds(5);
    TmrGeneral_Tick(); // and the next tick scans as usual
    EXPECT_EQ(nested.reads, 2);
}

TEST_F(ScanCycle, StartDelayCountsDownThenScans) {
    const double start = clock.Now();
    LastScanTime = start + 15.0 / 86400;
    std::vector<std::string> captions;
    for (int k = 1; k <= 20; ++k) {
        clock.AdvanceSeconds(1);
        TmrGeneral_Tick();
        captions.push_back(Display.pnlScanTime);
    }
    std::vector<std::string> expected;
    for (int r = 19; r >= 6; --r)
        expected.push_back(" Start Delay " + std::to_string(r) + " secs");
    for (int r = 5; r >= 1; --r)
        expected.push_back(" Scan in " + std::to_string(r) + " secs");
    expected.push_back(" Scan in 5 secs"); // the scan after 20 s
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(display.sensorFrameUpdates, 1);
}

TEST_F(ScanCycle, CountdownRoundsHalvesToEven) {
    LastScanTime = clock.Now();
    const struct {
        double elapsed;
        const char* caption;
    } cases[] = {{2.5, " Scan in 2 secs"},
                 {1.5, " Scan in 4 secs"},
                 {0.5, " Scan in 4 secs"},
                 {4.4, " Scan in 1 secs"}};
    for (const auto& c : cases) {
        clock.Set(LastScanTime + c.elapsed / 86400);
        TmrGeneral_Tick();
        EXPECT_EQ(Display.pnlScanTime, c.caption) << c.elapsed;
    }
    EXPECT_EQ(tags.getTagReadingCalls, 0);
}

TEST_F(ScanCycle, ClockSetBackScansAtOnceButASmallStepWaits) {
    AddSensor(1, 1);
    RunFor(1); // scan at 10:03:31
    ASSERT_EQ(tags.getTagReadingCalls, 1);

    clock.AdvanceSeconds(-20); // within the 35 s margin: the countdown just grows
    TmrGeneral_Tick();
    EXPECT_EQ(Display.pnlScanTime, " Start Delay 25 secs");
    EXPECT_EQ(tags.getTagReadingCalls, 1);

    clock.Set(2004, 3, 5, 10, 3, 32);
    clock.AdvanceMinutes(-10);
    TmrGeneral_Tick();
    EXPECT_EQ(tags.getTagReadingCalls, 2);
    EXPECT_EQ(Display.pnlScanTime, " Scan in 5 secs");
    EXPECT_EQ(LastScanTime, clock.Now());
}

TEST_F(ScanCycle, MinuteChangeComesFromTheClockNotFromTicks) {
    AddSensor(1, 1, kAvIndex + 1);
    clock.Set(2004, 3, 5, 10, 3, 50);
    TmrGeneral_Tick(); // first scan: minute 3 differs from the start value 0
    EXPECT_EQ(WritesTo(kAvIndex), 1);
    clock.Set(2004, 3, 5, 10, 3, 58); // late tick, same minute
    TmrGeneral_Tick();
    clock.Set(2004, 3, 5, 10, 4, 1); // countdown tick in the new minute: no scan yet
    TmrGeneral_Tick();
    EXPECT_EQ(WritesTo(kAvIndex), 1);
    clock.Set(2004, 3, 5, 10, 4, 3);
    TmrGeneral_Tick();
    EXPECT_EQ(WritesTo(kAvIndex), 2);
    clock.Set(2004, 3, 5, 10, 7, 2); // three minutes without a tick count once
    TmrGeneral_Tick();
    EXPECT_EQ(WritesTo(kAvIndex), 3);
    EXPECT_EQ(LastMinute, 7);
    clock.Set(2004, 3, 5, 11, 7, 10); // an hour later, same minute of the hour
    TmrGeneral_Tick();
    EXPECT_EQ(WritesTo(kAvIndex), 3);
    EXPECT_EQ(tags.getTagReadingCalls, 5);
}

TEST_F(ScanCycle, MinuteRunOutputsTheNewFiguresAndReseedsEverySensor) {
    AddSensor(1, 1, kAvIndex + 1);
    AddSensor(3, 3);
    Sensors[3].Enabled = 0;
    tags.input[0] = 4;
    SetShift(1, "00:00", "23:59");
    RunFor(1); // 10:03:31: the shift starts
    ASSERT_EQ(Shifts[1].Running, 1);
    tags.input[0] = 8;
    RunFor(25); // scans fold 8 into minute 3 but no minute run yet
    EXPECT_EQ(Sensors[1].SampleCount, 6);
    RunFor(5); // 10:04:01: minute run
    ASSERT_EQ(WritesTo(kAvIndex), 2);
    // The output carries this minute's calculation, not the one before.
    EXPECT_GT(Sensors[1].Av8Hr[1], 0);
    EXPECT_EQ(tags.inputWrites.back(), (std::pair<int32_t, float>{kAvIndex, Sensors[1].Av8Hr[1]}));
    for (long n = 1; n <= 3; ++n) {
        EXPECT_EQ(Sensors[n].MinuteAvg, Sensors[n].Current) << n;
        EXPECT_EQ(Sensors[n].SampleCount, 1) << n;
    }
    EXPECT_EQ(Sensors[1].Current, 8);
}

TEST_F(ScanCycle, MinutesWithoutAReadingLeaveTheAveragesAlone) {
    AddSensor(1, 1);
    tags.input[0] = 6;
    SetShift(1, "00:00", "23:59");
    RunFor(1);   // 10:03:31: the shift starts
    RunFor(150); // minute runs at 10:04:01, 10:05:01 and 10:06:01
    // Three calculations of a minute of 6, each step rounded to single: 0.0125, 0.0249739587,
    // then this.
    ASSERT_EQ(Sensors[1].Av8Hr[1], 0.0374219306f);

    // A value that is not a number from 10:06:06, then a host table cut short (the library
    // has no reading for the tag; its 0 is no measurement) from 10:08:06, then the host's
    // library gone from 10:09:06. Only the minute of 10:06, which had its reading at
    // 10:06:01, still counts; the minutes of 10:07 to 10:09 have none, and nothing is
    // invented for them.
    reporter.texts.clear();
    tags.input[0] = std::numeric_limits<float>::quiet_NaN();
    RunFor(120);
    tags.input[0] = 6;
    tags.noReading.insert(0);
    RunFor(60);
    tags.fail = true;
    RunFor(60);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 0.049843967f); // four calculations
    EXPECT_EQ(Sensors[1].Min[1], 6);
    EXPECT_EQ(Sensors[1].SampleCount, 0);

    // Readings again from 10:10:06: the minute run at 10:11:01 counts that minute alone.
    tags.fail = false;
    tags.noReading.clear();
    RunFor(60);
    EXPECT_EQ(Sensors[1].Av8Hr[1], 0.0622401237f); // five
    EXPECT_EQ(Sensors[1].Min[1], 6);
    EXPECT_EQ(Sensors[1].Max[1], 6);
    // One line when the readings stop, one when they come back: not one per scan or cause.
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"Sensors_Input, Line: 0, Error: 13-Sensor 1 gives no reading: not a number",
                                        "Sensors_Input, Sensor 1 reads again"}));
}

TEST_F(ScanCycle, AHostWithoutReadingsGivesNoMinutes) {
    AddSensor(1, 1);
    tags.input[0] = 0; // what the cut table's library would hand out as a value
    tags.noReading.insert(0);
    SetShift(1, "00:00", "23:59");
    RunFor(1 + 300); // the shift starts, then five minute runs without a reading
    EXPECT_EQ(Sensors[1].Av8Hr[1], 0);
    EXPECT_EQ(Sensors[1].MinTime[1], 0); // no minimum of 0.0 that was never measured
    EXPECT_EQ(Sensors[1].SampleCount, 0);
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{"Sensors_Input, Line: 0, Error: 57-Sensor 1 gives no "
                                                        "reading: the host has no reading for tag 1"}));
}

TEST_F(ScanCycle, DemoModeAlternatesTheDateCaption) {
    GeneralSetup.DemoMode = 1;
    std::vector<std::string> captions;
    for (int k = 0; k < 4; ++k) {
        RunFor(1);
        captions.push_back(Display.pnlDateTime);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Demo Mode", "Mar 05, 2004. 10:03:32", "Demo Mode",
                                                  "Mar 05, 2004. 10:03:34"}));
}

TEST_F(ScanCycle, HostWatchClosesWhenTheAutoloaderStopsOrCannotBeAsked) {
    AddSensor(1, 1);
    struct Case {
        int16_t closeWithScada;
        int32_t autoloader;
        bool fail, reportOnly;
        int closes, scans;
        bool reported;
    };
    const Case cases[] = {
        {1, 0, false, false, 1, 0, false}, // host stopped
        {1, 0, true, false, 1, 0, true},   // library fails: counts as stopped
        {1, 1, false, false, 0, 1, false}, {0, 0, false, false, 0, 1, false}, // not asked to follow the host
        {1, 0, false, true, 0, 0, false}, // report-only: the tick stops before the watch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ui.closeRequests = 0;
        tags.getTagReadingCalls = 0;
        reporter.texts.clear();
        Display = DisplayModel{};
        LastScanTime = 0;
        GeneralSetup.CloseWithScada = c.closeWithScada;
        tags.autoloader = c.autoloader;
        tags.fail = c.fail;
        ReportOnlyMode = c.reportOnly;
        RunFor(1);
        tags.fail = false;
        EXPECT_EQ(ui.closeRequests, c.closes);
        EXPECT_EQ(tags.getTagReadingCalls, c.scans);
        EXPECT_EQ(Display.pnlScanTime.empty(), c.scans == 0);
        if (c.reported) {
            EXPECT_EQ(reporter.texts,
                      (std::vector<std::string>{
                          "frmMain.tmrGeneral, Line: 0, Error: 453-Specified DLL function not found"}));
        } else {
            EXPECT_TRUE(reporter.texts.empty());
        }
    }
}

TEST_F(ScanCycle, PasswordLevelDropsAtTheFirstCheckAfterItsTimeOut) {
    GeneralSetup.ClientName = "XYZ Corporation";
    GeneralSetup.PasswordTimeOutEnabled = 1;
    GeneralSetup.PasswordTimeOutMinutes = 5;
    GeneralSetup.ScanRate = 0; // the time-out does not depend on scanning
    CurrentPasswordLevel = 2;
    SetPassword(); // the last activity: now
    const double activity = LastActivityTime;
    ASSERT_EQ(Display.MainCaption, "Velmoraii - XYZ Corporation (Level 1 & 2)");

    // Checks run at +1 s and then every 31 s; +311 s is the first at least 5 minutes on.
    RunFor(310);
    EXPECT_EQ(CurrentPasswordLevel, 2);
    RunFor(1);
    EXPECT_EQ(CurrentPasswordLevel, 0);
    EXPECT_EQ(Display.MainCaption, "Velmoraii - XYZ Corporation");
    EXPECT_GT(LastActivityTime, activity);
}

TEST_F(ScanCycle, PasswordLevelStaysWithoutTimeOutOrWithActivity) {
    GeneralSetup.PasswordTimeOutMinutes = 1;
    GeneralSetup.ScanRate = 0;
    CurrentPasswordLevel = 3;
    LastActivityTime = clock.Now();
    RunFor(600); // time-out switched off
    EXPECT_EQ(CurrentPasswordLevel, 3);

    GeneralSetup.PasswordTimeOutEnabled = 1;
    ReportOnlyMode = true; // the check runs in report-only mode too
    for (int k = 0; k < 20; ++k) {
        LastActivityTime = clock.Now(); // the operator keeps moving the mouse
        RunFor(31);
    }
    EXPECT_EQ(CurrentPasswordLevel, 3);
    RunFor(93);
    EXPECT_EQ(CurrentPasswordLevel, 0);
}

TEST_F(ScanCycle, AFailingStepIsReportedAndTheNextRuns) {
    display.failSensorFrame = true;
    RunFor(1);
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{
                  "frmMain.tmrGeneral, Line: 0, Error: 5-Invalid procedure call or argument"}));
    EXPECT_EQ(Display.pnlScanTime, " Scan in 5 secs");
}

} // namespace
} // namespace velmora
