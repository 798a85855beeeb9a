#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

// Records the edges as the run control reports them, with what the records held then.
class RecordingEvents final : public ShiftRestorer, public ShiftReportPrinter {
  public:
    struct Restore {
        int16_t shift;
        double startTime, stopTime;
    };
    bool RestoreShift(int16_t shift) override {
        restores.push_back({shift, Shifts[shift].StartTime, Shifts[shift].StopTime});
        if (failRestore) throw VbError(kErrPathNotFound);
        return !storeUnreadable;
    }
    void PrintShiftReport(int16_t shift, double reportDay) override {
        // The print must see the final figures, before they are cleared.
        if (MaxSensorNumber >= 1) av8HrAtPrint.push_back(Sensors[1].Av8Hr[shift]);
        prints.push_back({shift, reportDay});
    }
    std::vector<test::RecordingPrinter::Request> prints;
    std::vector<Restore> restores;
    std::vector<float> av8HrAtPrint;
    bool failRestore = false;     // the restore raises an error
    bool storeUnreadable = false; // the restore answers that the record could not be read
};

class RunControl : public ::testing::Test {
  protected:
    static void SetShift(int s, const char* start, const char* stop) {
        Shifts[s].Start = ConvertTextToTime(start);
        Shifts[s].Stop = ConvertTextToTime(stop);
    }
    static void AddSensors(int16_t count) {
        MaxSensorNumber = count;
        RedimSensors();
    }
    // Puts figures into every statistic of shift s of sensor n.
    static void Fill(long n, long s, float v) {
        SensorRec& r = Sensors[n];
        r.Min[s] = v;
        r.MinTime[s] = 38000;
        r.Max[s] = v;
        r.MaxTime[s] = 38000;
        r.Av8Hr[s] = v;
        for (long k = 0; k <= 4; ++k) {
            r.Stel[s][k] = v;
            r.StelTime[s][k] = 38000;
        }
    }
    static bool Cleared(long n, long s) {
        const SensorRec& r = Sensors[n];
        bool zero =
            r.Min[s] == 0 && r.MinTime[s] == 0 && r.Max[s] == 0 && r.MaxTime[s] == 0 && r.Av8Hr[s] == 0;
        for (long k = 0; k <= 4; ++k)
            zero = zero && r.Stel[s][k] == 0 && r.StelTime[s][k] == 0;
        return zero;
    }
    // Shift 1 from 07:00 to 15:00, printed at its end, started at 10:00 on 5 March, with
    // figures of 5 for every sensor.
    void RunningDayShift(int16_t sensors) {
        AddSensors(sensors);
        GeneralSetup.AutoPrint = 1;
        SetShift(1, "07:00", "15:00");
        clock.Set(2004, 3, 5, 10, 0);
        Shift_CheckRun();
        for (long n = 1; n <= sensors; ++n)
            Fill(n, 1, 5.0f);
    }
    static std::array<bool, 4> Inset() {
        std::array<bool, 4> inset{};
        for (long i = 0; i < 4; ++i)
            inset[i] = Display.pnlShift[i].Selected;
        return inset;
    }

    test::ProgramStateReset state; // first made, last gone
    test::FakeClock clock{MakeDate(2004, 3, 5, 7, 0, 0)};
    test::RecordingReporter reporter;
    test::CountingDisplay display;
    RecordingEvents events;
    Seam<ShiftRestorer>::Guard restoring_ = Seam<ShiftRestorer>::Install(&events);
    Seam<ShiftReportPrinter>::Guard printing_ = Seam<ShiftReportPrinter>::Install(&events);
};

TEST_F(RunControl, RunningIncludesBothBoundMinutes) {
    SetShift(1, "22:00", "06:00");
    SetShift(2, "07:00", "15:00");
    struct Case {
        int h, m, s;
        int16_t night, day;
    };
    const Case cases[] = {
        {22, 0, 0, 1, 0},  {23, 59, 0, 1, 0}, {0, 0, 0, 1, 0},    {6, 0, 0, 1, 0},
        {6, 0, 59, 1, 0},  {6, 1, 0, 0, 0},   {21, 59, 59, 0, 0}, {7, 0, 0, 0, 1},
        {15, 0, 59, 0, 1}, {15, 1, 0, 0, 0},  {6, 59, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
        clock.Set(2004, 3, 5, c.h, c.m, c.s);
        Shift_CheckRun();
        EXPECT_EQ(Shifts[1].Running, c.night);
        EXPECT_EQ(Shifts[2].Running, c.day);
        EXPECT_EQ(Display.pnlShift[0].Running, c.night);
        EXPECT_EQ(Display.pnlShift[1].Running, c.day);
    }
    EXPECT_EQ(Shifts[1].Configured, 1);
    EXPECT_EQ(Shifts[3].Configured, 0);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(RunControl, NightOccurrenceDatesWhetherStartedBeforeOrAfterMidnight) {
    SetShift(1, "22:00", "06:00");
    const double start = MakeDate(2004, 3, 5, 22, 0, 0);
    const double stop = MakeDate(2004, 3, 6, 6, 0, 0);
    for (const double now : {MakeDate(2004, 3, 5, 23, 0, 0), MakeDate(2004, 3, 6, 2, 0, 0)}) {
        SCOPED_TRACE(FormatDate(now, "dd hh:mm"));
        Shifts[1].WasRunning = 0; // program start
        events.restores.clear();
        clock.Set(now);
        Shift_CheckRun();
        EXPECT_EQ(DateToSeconds(Shifts[1].StartTime), DateToSeconds(start));
        EXPECT_EQ(DateToSeconds(Shifts[1].StopTime), DateToSeconds(stop));
        // The restore runs once, with the occurrence's dates already in place.
        ASSERT_EQ(events.restores.size(), 1u);
        EXPECT_EQ(events.restores[0].shift, 1);
        EXPECT_EQ(DateToSeconds(events.restores[0].startTime), DateToSeconds(start));
        EXPECT_EQ(DateToSeconds(events.restores[0].stopTime), DateToSeconds(stop));
    }
    // Later calls inside the occurrence do not start it again.
    clock.Set(2004, 3, 6, 5, 59);
    Shift_CheckRun();
    EXPECT_EQ(events.restores.size(), 1u);
}

TEST_F(RunControl, EndOfNightShiftPrintsThePreviousDayThenClearsThatShiftOnly) {
    AddSensors(3);
    GeneralSetup.AutoPrint = 1;
    SetShift(1, "22:00", "06:00");
    SetShift(2, "05:00", "13:00"); // overlaps the end of shift 1
    clock.Set(2004, 3, 6, 5, 30);
    Shift_CheckRun();
    for (long n = 1; n <= 3; ++n) {
        Fill(n, 1, 7.5f);
        Fill(n, 2, 3.0f);
    }

    clock.Set(2004, 3, 6, 6, 0);
    Shift_CheckRun();
    EXPECT_TRUE(events.prints.empty());
    EXPECT_FALSE(Cleared(1, 1));

    clock.Set(2004, 3, 6, 6, 1);
    Shift_CheckRun();
    ASSERT_EQ(events.prints.size(), 1u);
    EXPECT_EQ(events.prints[0], (test::RecordingPrinter::Request{1, DateSerial(2004, 3, 5)}));
    ASSERT_EQ(events.av8HrAtPrint.size(), 1u);
    EXPECT_EQ(events.av8HrAtPrint[0], 7.5f);
    for (long n = 1; n <= 3; ++n) {
        EXPECT_TRUE(Cleared(n, 1)) << n;
        EXPECT_EQ(Sensors[n].Av8Hr[2], 3.0f) << n;
        EXPECT_EQ(Sensors[n].MaxTime[2], 38000) << n;
    }
    EXPECT_EQ(Shifts[1].WasRunning, 0);
    EXPECT_EQ(Shifts[2].Running, 1);

    // The next minutes change nothing: the end actions ran once.
    clock.Set(2004, 3, 6, 6, 2);
    Shift_CheckRun();
    EXPECT_EQ(events.prints.size(), 1u);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(RunControl, EndWithoutAutomaticPrintOnlyClears) {
    AddSensors(1);
    SetShift(1, "07:00", "15:00");
    clock.Set(2004, 3, 5, 14, 0);
    Shift_CheckRun();
    Fill(1, 1, 2.0f);
    clock.Set(2004, 3, 5, 15, 1);
    Shift_CheckRun();
    EXPECT_TRUE(events.prints.empty());
    EXPECT_TRUE(Cleared(1, 1));
}

TEST_F(RunControl, ShiftEndingAt2359PrintsTheDayItRan) {
    // Its end is seen in the first minute of the next day; the report is still the day
    // the occurrence ran, where its records are.
    GeneralSetup.AutoPrint = 1;
    SetShift(3, "16:00", "23:59");
    clock.Set(2004, 3, 31, 23, 59);
    Shift_CheckRun();
    clock.Set(2004, 4, 1, 0, 0);
    Shift_CheckRun();
    ASSERT_EQ(events.prints.size(), 1u);
    EXPECT_EQ(events.prints[0], (test::RecordingPrinter::Request{3, DateSerial(2004, 3, 31)}));
    EXPECT_TRUE(reporter.texts.empty());
}

// Where the shown panels sit is the main window's business (its own tests check it).
TEST_F(RunControl, PanelsFollowTheConfiguredShifts) {
    const std::array<bool, 4> cases[] = {
        {false, true, false, false},
        {true, false, false, true},
        {true, false, true, true},
        {true, true, true, true},
    };
    clock.Set(2004, 3, 5, 10, 0);
    for (const auto& configured : cases) {
        SCOPED_TRACE(&configured - cases);
        for (int s = 1; s <= 4; ++s)
            SetShift(s, configured[s - 1] ? "08:00" : "00:00", configured[s - 1] ? "12:00" : "00:00");
        const int before = display.changed;
        Shift_CheckRun();
        EXPECT_GT(display.changed, before);
        for (long i = 0; i < 4; ++i) {
            EXPECT_EQ(Display.pnlShift[i].Visible, configured[i]) << i;
            EXPECT_EQ(Display.pnlShift[i].Running, configured[i]) << i;
        }
    }
}

TEST_F(RunControl, NoConfiguredShiftHidesThePanelsAndActsOnNoEdge) {
    AddSensors(1);
    GeneralSetup.AutoPrint = 1;
    Display.pnlShift[1].Selected = true;
    Shifts[2].WasRunning = 1;
    Fill(1, 2, 4.0f);
    clock.Set(2004, 3, 5, 10, 0);
    Shift_CheckRun();
    for (long i = 0; i < 4; ++i)
        EXPECT_FALSE(Display.pnlShift[i].Visible) << i;
    EXPECT_EQ(display.changed, 1);
    EXPECT_TRUE(Display.pnlShift[1].Selected); // left as it was
    EXPECT_EQ(Shifts[2].WasRunning, 1);
    EXPECT_TRUE(events.prints.empty());
    EXPECT_FALSE(Cleared(1, 2));
}

TEST_F(RunControl, SelectionKeepsTheUsersShiftUntilItIsUnconfigured) {
    clock.Set(2004, 3, 5, 10, 0);
    for (int s = 2; s <= 4; ++s)
        SetShift(s, "08:00", "12:00");

    Shift_CheckRun(); // nothing chosen yet: the first configured shift
    EXPECT_EQ(Inset(), (std::array<bool, 4>{false, true, false, false}));

    Display.pnlShift[1].Selected = false; // the user clicks shift 3
    Display.pnlShift[2].Selected = true;
    Display.ShiftChosen = true;
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{false, false, true, false}));

    SetShift(1, "09:00", "11:00"); // a new shift before it does not take the choice
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{false, false, true, false}));

    SetShift(3, "00:00", "00:00");
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(Display.pnlShift[2].Visible);
}

TEST_F(RunControl, UntilTheUserChoosesTheSelectionFollowsTheRunningShift) {
    SetShift(1, "06:00", "13:59");
    SetShift(2, "14:00", "21:59");
    SetShift(3, "22:00", "05:59");
    struct Step {
        int hour;
        std::array<bool, 4> inset;
        const char* why;
    };
    const Step steps[] = {
        {3, {false, false, true, false}, "start-up in the night shift: the night shift, not the first"},
        {10, {true, false, false, false}, "the next shift runs: the selection moves with it"},
        {15, {false, true, false, false}, "and again"},
    };
    for (const Step& s : steps) {
        clock.Set(2004, 3, 5, s.hour, 0);
        Shift_CheckRun();
        EXPECT_EQ(Inset(), s.inset) << s.why;
    }

    // Between shifts the selection stays; with none running and none selected, the first.
    SetShift(3, "00:00", "00:00");
    clock.Set(2004, 3, 5, 23, 0);
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{false, true, false, false}));
    Display = DisplayModel{};
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{true, false, false, false}));

    // The user's choice holds while another shift runs.
    Display.pnlShift[0].Selected = false;
    Display.pnlShift[1].Selected = true;
    Display.ShiftChosen = true;
    clock.Set(2004, 3, 5, 10, 0);
    Shift_CheckRun();
    EXPECT_EQ(Inset(), (std::array<bool, 4>{false, true, false, false}));
}

TEST_F(RunControl, ShiftUnconfiguredWhileRunningEndsOnlyWhenConfiguredOutsideItsWindow) {
    RunningDayShift(2);

    SetShift(1, "00:00", "00:00");
    clock.Set(2004, 3, 5, 10, 1);
    Shift_CheckRun();
    EXPECT_EQ(Shifts[1].Configured, 0);
    EXPECT_EQ(Shifts[1].Running, 0);
    EXPECT_EQ(Shifts[1].WasRunning, 1);
    EXPECT_TRUE(events.prints.empty());
    EXPECT_FALSE(Cleared(1, 1));

    SetShift(1, "07:00", "15:00"); // configured again, now outside its window
    clock.Set(2004, 3, 5, 16, 0);
    Shift_CheckRun();
    EXPECT_EQ(Shifts[1].WasRunning, 0);
    ASSERT_EQ(events.prints.size(), 1u);
    EXPECT_EQ(events.prints[0], (test::RecordingPrinter::Request{1, DateSerial(2004, 3, 5)}));
    EXPECT_TRUE(Cleared(1, 1));
    EXPECT_TRUE(Cleared(2, 1));
}

TEST_F(RunControl, FailingRestoreIsReportedAndRetriedEachMinuteUntilItSucceeds) {
    events.failRestore = true;
    SetShift(1, "07:00", "15:00");
    SetShift(2, "08:00", "16:00");
    clock.Set(2004, 3, 5, 9, 0);
    Shift_CheckRun();
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"Shift_CheckRun, Line: 0, Error: 76-Path not found",
                                        "Shift_CheckRun, Line: 0, Error: 76-Path not found"}));
    EXPECT_EQ(events.restores.size(), 2u); // the second shift is still started
    EXPECT_TRUE(Shifts[1].RestorePending);
    EXPECT_TRUE(Shifts[2].RestorePending);

    // An error and an answer of "could not read" both keep the occurrence waiting.
    events.failRestore = false;
    events.storeUnreadable = true;
    clock.Set(2004, 3, 5, 9, 1);
    Shift_CheckRun();
    EXPECT_EQ(events.restores.size(), 4u);
    EXPECT_TRUE(Shifts[1].RestorePending);

    events.storeUnreadable = false;
    clock.Set(2004, 3, 5, 9, 2);
    Shift_CheckRun();
    ASSERT_EQ(events.restores.size(), 6u);
    EXPECT_EQ(events.restores[5].startTime, MakeDate(2004, 3, 5, 8, 0)); // the same occurrence
    EXPECT_FALSE(Shifts[1].RestorePending);
    EXPECT_FALSE(Shifts[2].RestorePending);
    clock.Set(2004, 3, 5, 9, 3);
    Shift_CheckRun();
    EXPECT_EQ(events.restores.size(), 6u); // settled: no more attempts
}

TEST_F(RunControl, PendingRestoreEndsWithItsOccurrence) {
    events.storeUnreadable = true;
    SetShift(1, "07:00", "15:00");
    clock.Set(2004, 3, 5, 14, 59);
    Shift_CheckRun();
    EXPECT_TRUE(Shifts[1].RestorePending);
    clock.Set(2004, 3, 5, 15, 1);
    Shift_CheckRun();
    EXPECT_FALSE(Shifts[1].RestorePending);
    clock.Set(2004, 3, 5, 15, 2);
    Shift_CheckRun();
    EXPECT_EQ(events.restores.size(), 1u); // nothing is restored for an idle shift
}

// The clock moved while a 07:00 to 15:00 shift ran on 5 March at 10:00.
TEST_F(RunControl, ClockJumpsEndTheOccurrenceOnlyWhenTheMinuteLeavesIt) {
    struct Case {
        const char* what;
        double to;
        size_t prints;       // the running occurrence ended as at its stop
        double startTimeNow; // of the occurrence running afterwards, 0 when none
    };
    const Case cases[] = {
        {"forward a day", MakeDate(2004, 3, 6, 10, 0), 1, MakeDate(2004, 3, 6, 7, 0)},
        {"back an hour", MakeDate(2004, 3, 5, 9, 0), 0, MakeDate(2004, 3, 5, 7, 0)},
        {"back before its start", MakeDate(2004, 3, 5, 6, 30), 1, 0},
        {"back a day", MakeDate(2004, 3, 4, 10, 0), 1, MakeDate(2004, 3, 4, 7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecords();
        events = RecordingEvents{};
        RunningDayShift(1);

        clock.Set(c.to);
        Shift_CheckRun();
        EXPECT_EQ(events.prints.size(), c.prints);
        if (c.prints == 1) {
            EXPECT_EQ(events.prints[0].reportDay, DateSerial(2004, 3, 5)); // the day that ended
            EXPECT_EQ(events.av8HrAtPrint[0], 5.0f);
        }
        EXPECT_EQ(Cleared(1, 1), c.prints == 1); // no figures carried into another day
        EXPECT_EQ(Shifts[1].Running == 1, c.startTimeNow != 0);
        if (c.startTimeNow != 0) {
            EXPECT_EQ(Shifts[1].StartTime, c.startTimeNow);
            EXPECT_EQ(events.restores.back().startTime, c.startTimeNow);
        }
    }
}

// A clock that moves on by a second at every reading: a call that read it twice would
// see two different days around midnight.
class SteppingClock final : public Clock {
  public:
    explicit SteppingClock(double start) : now_(DateToSeconds(start)) {}
    double Now() const override { return SecondsToDate(now_++); }

  private:
    mutable int64_t now_;
    Seam<Clock>::Guard guard_ = Seam<Clock>::Install(this);
};

TEST_F(RunControl, DayAndTimeComeFromOneReadingAcrossMidnight) {
    SetShift(1, "22:00", "06:00");
    SteppingClock ticking(MakeDate(2004, 3, 5, 23, 59, 59));
    Shift_CheckRun();
    EXPECT_EQ(Shifts[1].StartTime, MakeDate(2004, 3, 5, 22, 0));
    EXPECT_EQ(Shifts[1].StopTime, MakeDate(2004, 3, 6, 6, 0));
    // Later calls after midnight see the same occurrence, not a jump.
    Shift_CheckRun();
    EXPECT_TRUE(events.prints.empty());
    EXPECT_EQ(events.restores.size(), 1u);
}

TEST_F(RunControl, WithoutAStoreAStartingShiftBeginsFromZero) {
    const auto noStore = Seam<ShiftRestorer>::Install(nullptr);
    test::RecordingPrinter printer;
    AddSensors(1);
    GeneralSetup.AutoPrint = 1;
    SetShift(4, "07:00", "15:00");
    clock.Set(2004, 3, 5, 8, 0);
    Shift_CheckRun();
    EXPECT_TRUE(Cleared(1, 4));
    clock.Set(2004, 3, 5, 15, 1);
    Shift_CheckRun();
    EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{4, DateSerial(2004, 3, 5)}}));
}

} // namespace
} // namespace velmora
