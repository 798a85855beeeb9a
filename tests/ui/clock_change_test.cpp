// The real program's minute cycle through the changes of the clock: daylight-saving time
// under real time zones, the clock set a day on or back inside a shift, and a running
// shift's times edited. Every real minute is counted once, in the occurrence it lies in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "db/minute_history.h"
#include "db/report_query.h"
#include "db/store.h"
#include "db/store_file.h"
#include "runtime/clock.h"
#include "tests/app/app_fixture.h"
#include "tests/fakes/time_zone.h"
#include "views/trend_series.h"

namespace velmora {
namespace {

class ClockChange : public test::AppFixture {
  protected:
    // Ticks every 5 seconds of real time (the scan rate) until the real instant `until`;
    // `reading(n)` gives sensor n's tag value at each tick, from the clock.
    void RunUntil(int64_t until, const std::function<float(int)>& reading) {
        while (clock.Utc() < until) {
            clock.AdvanceSeconds(5);
            for (int n = 1; n <= MaxSensorNumber; ++n)
                tags.input[n - 1] = reading(n);
            TmrGeneral_Tick();
        }
    }
    static ReportQuery Report(int16_t shift, double day) {
        return ReadReportRecords(GetStoreFile(day), shift, day, "test");
    }
};

// A night shift from 22:00 to 06:00 across the night the clocks change. Sensor 1 reads 100
// throughout; sensor 2 too, but 400 for ten minutes from 02:10 (in the first pass of the
// repeated hour where the clocks go back, and just before the skipped hour where they go
// forward).
TEST_F(ClockChange, ANightShiftAcrossAChangeCountsEveryRealMinuteOnce) {
    struct Case {
        const char* zone;
        int year, month, day; // the evening the shift starts
        int minutes;          // real minutes from 22:00 to 06:00, both included
        const char* firstPass;
        const char* secondPass; // "" where no hour repeats
        int spikeHour;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2026, 10, 24, 541, "CEST", "CET", 2},
        {"America/New_York", 2026, 10, 31, 541, "EDT", "EST", 1},
        {"Europe/Berlin", 2026, 3, 28, 421, "", "", 1},
        {"America/New_York", 2026, 3, 7, 421, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month));
        const test::ScopedTimeZone zone(c.zone);
        ResetRecords();
        GeneralSetup.ScanRate = 5;
        AddSensor(1, 1);
        AddSensor(2, 2);
        SetShift(1, "22:00", "06:00");
        GeneralSetup.AutoPrint = 1;
        printer.requests.clear();
        LastScanTime = LastReadTime = 0;
        LastReadUtc = 0;
        LastMinute = 0;
        const double evening = MakeDate(c.year, c.month, c.day);
        const double start = evening + ConvertTextToTime("22:00");
        const double stop = evening + 1 + ConvertTextToTime("06:00");
        // The spike: ten real minutes from the first time the clock shows hh:10.
        const int64_t spikeFrom = UtcOfLocal(evening + 1 + ConvertTextToTime(c.spikeHour == 2 ? "02:10" : "01:10"));
        clock.Set(start - 40.0 / 86400); // 21:59:20
        RunUntil(UtcOfLocal(stop, true) + 75, [&](int n) {
            const int64_t t = clock.Utc();
            return n == 2 && t >= spikeFrom && t < spikeFrom + 600 ? 400.0f : 100.0f;
        });
        ASSERT_EQ(Shifts[1].Running, 0);
        EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{1, evening}}));

        // Every real minute is one row: no pass of the repeated hour writes over the other.
        const std::vector<MinuteValue> rows = LoadMinuteHistory(1, start, stop);
        EXPECT_EQ(rows.size(), static_cast<size_t>(c.minutes));
        EXPECT_EQ(LoadMinuteHistory(2, start, stop).size(), static_cast<size_t>(c.minutes));
        for (size_t i = 1; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].minute, rows[i - 1].minute + 1) << i;

        // The report of the night: one record per sensor, with the figures of every minute.
        const ReportQuery report = Report(1, evening);
        ASSERT_EQ(report.records.size(), 2u);
        const ReportRecord& flat = report.records[0];
        const ReportRecord& spiked = report.records[1];
        ASSERT_TRUE(flat.standard.has_value());
        ASSERT_TRUE(spiked.standard.has_value());
        EXPECT_NEAR(flat.standard->twa, c.minutes * 100.0 / 480, 1e-9);
        EXPECT_NEAR(flat.standard->stel, 100.0, 1e-9);
        // Ten minutes of 400 and five of 100 (each edge minute shares one reading).
        EXPECT_NEAR(spiked.standard->stel, 300.0, 25.0);
        EXPECT_EQ(spiked.max, 400.0f);
        // The window's end is shown in local time, in the hour of the spike.
        EXPECT_EQ(Hour(spiked.standard->stelEnd), c.spikeHour);
        EXPECT_GE(Minute(spiked.standard->stelEnd), 19);
        EXPECT_LE(Minute(spiked.standard->stelEnd), 21);

        // The trend draws every minute in real order, its exponential average ends where
        // the record's does, and a point of the repeated hour says which pass it is.
        const TrendSeries trend =
            BuildTrendSeries(2, 1, {start, stop}, LoadMinuteHistory(2, start, stop), clock.Now());
        ASSERT_EQ(trend.Count(), static_cast<size_t>(c.minutes));
        EXPECT_EQ(static_cast<float>(trend.lines[kLineExpAverage].values.back()), spiked.av8Hr);
        const size_t spike = static_cast<size_t>(RealMinute(spikeFrom) - trend.first);
        const std::string at = trend.ValueText(spike);
        const std::string hhmm = c.spikeHour == 2 ? "02:10" : "01:10";
        if (*c.secondPass) {
            EXPECT_EQ(at.rfind(hhmm + " " + c.firstPass + "  Minute average 400", 0), 0u) << at;
            const std::string again = trend.ValueText(spike + 60);
            EXPECT_EQ(again.rfind(hhmm + " " + c.secondPass + "  Minute average 100", 0), 0u) << again;
        } else {
            EXPECT_EQ(at.rfind(hhmm + "  Minute average 400", 0), 0u) << at;
        }
        EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    }
}

// The clock set a day on, or a day back, at 10:00:30 while a 07:00 to 15:00 shift runs
// (reading 10 before, 50 after): the day that ran ends with its own minutes and is printed,
// the other day's occurrence starts with the first minute after the jump. No minute of
// one day lands in the other's record.
TEST_F(ClockChange, AClockSetADayOnOrBackKeepsEachDaysMinutesInItsOwnRecord) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    for (const int days : {1, -1}) {
        SCOPED_TRACE(days);
        ResetRecords();
        GeneralSetup.ScanRate = 5;
        AddSensor(1, 1);
        SetShift(1, "07:00", "15:00");
        GeneralSetup.AutoPrint = 1;
        printer.requests.clear();
        LastScanTime = LastReadTime = 0;
        LastReadUtc = 0;
        LastMinute = 0;
        const double day = MakeDate(2026, 6, 10) + days * 7; // a week apart for each case
        const double other = day + days;
        clock.Set(day + ConvertTextToTime("09:49") + 30.0 / 86400);
        RunUntil(UtcOfLocal(day + ConvertTextToTime("10:00") + 30.0 / 86400), [](int) { return 10.0f; });
        clock.SetUtc(clock.Utc() + days * 86400);
        RunUntil(UtcOfLocal(other + ConvertTextToTime("10:20") + 30.0 / 86400), [](int) { return 50.0f; });

        EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{1, day}}));
        ASSERT_EQ(Shifts[1].Running, 1);
        EXPECT_EQ(DateToSeconds(Shifts[1].StartTime), DateToSeconds(other + ConvertTextToTime("07:00")));

        const ReportQuery before = Report(1, day);
        ASSERT_EQ(before.records.size(), 1u);
        const ReportRecord& r = before.records[0];
        EXPECT_EQ(r.max, 10.0f);
        for (int k = 0; k < 4; ++k)
            if (r.stelTime[k] != 0) {
                EXPECT_EQ(DateOnly(r.stelTime[k]), day) << k;
            }
        ASSERT_TRUE(r.standard.has_value());
        EXPECT_NEAR(r.standard->twa, 11 * 10.0 / 480, 1e-9); // 09:49 .. 09:59

        const ReportQuery after = Report(1, other);
        ASSERT_EQ(after.records.size(), 1u);
        const ReportRecord& a = after.records[0];
        EXPECT_EQ(a.min, 50.0f); // no reading of the day before
        for (int k = 0; k < 4; ++k)
            if (a.stelTime[k] != 0) {
                EXPECT_EQ(DateOnly(a.stelTime[k]), other) << k;
            }
        ASSERT_TRUE(a.standard.has_value());
        // 10:00 (its readings taken before and after the jump) .. 10:19, all in this day.
        EXPECT_EQ(LoadMinuteHistory(1, a.start, a.stop).size(), 20u);
        EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    }
}

// A running shift's start and stop changed in setup: no split, no print, the figures go
// on; the new stop applies to it, the new start from the next occurrence. A change that
// leaves the clock outside the shift ends it as at its stop: printed once, one record.
TEST_F(ClockChange, EditingARunningShiftsTimesNeverSplitsIt) {
    AddSensor(1, 1);
    SetShift(1, "07:00", "15:00");
    GeneralSetup.AutoPrint = 1;
    const double day = MakeDate(2004, 3, 5);
    clock.Set(day + ConvertTextToTime("09:59") + 30.0 / 86400);
    auto five = [](int) { return 5.0f; };
    RunUntil(UtcOfLocal(day + ConvertTextToTime("10:10") + 30.0 / 86400), five);
    const float av8Hr = Sensors[1].Av8Hr[1];
    ASSERT_GT(av8Hr, 0);

    SetShift(1, "06:30", "16:00"); // as the setup's Save does, checked at once
    Shift_CheckRun();
    RunUntil(clock.Utc() + 120, five);
    EXPECT_TRUE(printer.requests.empty());
    EXPECT_EQ(DateToSeconds(Shifts[1].StartTime), DateToSeconds(day + ConvertTextToTime("07:00")));
    EXPECT_EQ(DateToSeconds(Shifts[1].StopTime), DateToSeconds(day + ConvertTextToTime("16:00")));
    EXPECT_GT(Sensors[1].Av8Hr[1], av8Hr); // went on, never back to zero

    // The start moved past the clock: the occurrence ends now, as at its stop.
    const float last = Sensors[1].Av8Hr[1];
    SetShift(1, "11:00", "16:00");
    Shift_CheckRun();
    EXPECT_EQ(Shifts[1].Running, 0);
    EXPECT_EQ(printer.requests, (std::vector<test::RecordingPrinter::Request>{{1, day}}));
    RunUntil(clock.Utc() + 120, five);
    EXPECT_EQ(printer.requests.size(), 1u);

    const ReportQuery report = Report(1, day);
    ASSERT_EQ(report.records.size(), 1u); // one record of the day, never a second one
    EXPECT_EQ(DateToSeconds(report.records[0].start), DateToSeconds(day + ConvertTextToTime("07:00")));
    EXPECT_EQ(report.records[0].av8Hr, last);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

} // namespace
} // namespace velmora
