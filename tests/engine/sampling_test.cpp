/*
 * Tests Sensors_Input: which sensors it clears, the running minute average, the per-shift minimum
 * and maximum with their times, the demo random walk, and the reports for readings that cannot be
 * taken. Each test builds records through the EngineTest fixture, sets values on its fake tag
 * library and clock, calls Sensors_Input one or more times, then checks the records and the
 * reporter's texts. The demo walk draws from whatever function UseDemoRandom installed: a scripted
 * list when a step must be traced by hand, or a small generator for long runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <cstdint>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace velmora::test {
namespace {

// Random numbers from a fixed list, so a demo step can be computed by hand.
std::vector<double> g_script;
// Index of the next scripted value; Script rewinds it, and tests read it to check how many values
// one call drew.
size_t g_next = 0;
double Scripted() {
    // Running out fails the test instead of reading past the list, so a walk that draws more than
    // expected shows up at once.
    if (g_next >= g_script.size()) {
        ADD_FAILURE() << "the demo walk drew more random numbers than scripted";
        return 0.0;
    }
    return g_script[g_next++];
}
void Script(std::vector<double> values) {
    g_script = std::move(values);
    g_next = 0;
    // Replaces the list, rewinds to its first value and makes Scripted the demo walk's random
    // source.
    UseDemoRandom(Scripted);
}

// A small deterministic generator for long walks.
uint32_t g_lcg = 12345;
double Lcg() {
    // Unsigned arithmetic wraps modulo 2^32; dividing the state by 2^32 maps it into [0, 1), the
    // same range as the scripted values.
    g_lcg = g_lcg * 1664525u + 1013904223u;
    return g_lcg / 4294967296.0;
}

class SamplingTest : public EngineTest {};

TEST_F(SamplingTest, SensorsWithoutAValidInputAreClearedButKeepTheirAverages) {
    MakeSensors(4);
    Sensors[1].Enabled = 0;
    Sensors[2].ValueTag = 0;
    Sensors[3].ValueTag = 1025;
    Sensors[4].ValueTag = 1; // the lowest tag is index 0
    // Values placed just outside the input range: a sensor with tag 0 or 1025 that read index -1
    // or 1024 would show 9 instead of being cleared.
    tags.input[-1] = 9;
    tags.input[1024] = 9;
    tags.input[0] = 42;
    for (long s = 1; s <= 4; ++s)
        Shifts[s].Running = 1;
    for (long n = 1; n <= 3; ++n) {
        SensorRec& r = Sensors[n];
        r.Current = 7;
        r.MinuteAvg = 7;
        r.SampleCount = 3;
        for (long s = 1; s <= 4; ++s) {
            r.Min[s] = 7;
            r.MinTime[s] = 100;
            r.Max[s] = 7;
            r.MaxTime[s] = 100;
            r.Av8Hr[s] = 11;
            r.Stel[s][0] = 12;
            r.Stel[s][1] = 13;
            r.StelTime[s][1] = 200;
        }
    }

    // Sensor 1 is disabled, and sensors 2 and 3 have tags outside 1 to 1024. All three lose their
    // current value, minute average, sample count and extremes, while Av8Hr, Stel and StelTime
    // stay.
    Sensors_Input();

    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const SensorRec& r = Sensors[n];
        EXPECT_EQ(r.Current, 0.0f);
        EXPECT_EQ(r.MinuteAvg, 0.0f);
        EXPECT_EQ(r.SampleCount, 0.0f);
        for (long s = 1; s <= 4; ++s) {
            EXPECT_EQ(r.Min[s], 0.0f);
            EXPECT_EQ(r.MinTime[s], 0.0);
            EXPECT_EQ(r.Max[s], 0.0f);
            EXPECT_EQ(r.MaxTime[s], 0.0);
            EXPECT_EQ(r.Av8Hr[s], 11.0f);
            EXPECT_EQ(r.Stel[s][0], 12.0f);
            EXPECT_EQ(r.Stel[s][1], 13.0f);
            EXPECT_EQ(r.StelTime[s][1], 200.0);
        }
    }
    EXPECT_EQ(Sensors[4].Current, 42.0f);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(SamplingTest, MinuteAverageContinuesFromTheSeed) {
    MakeSensors(1);
    Sensors[1].MinuteAvg = 1; // seed after a minute change with Current = 1
    Sensors[1].SampleCount = 1;
    for (float v : {1.0f, 2.0f, 3.0f}) {
        SetReading(1, v);
        Sensors_Input();
    }
    EXPECT_EQ(Sensors[1].SampleCount, 4.0f);
    // The seed counts as one sample: (1 + 1 + 2 + 3) / 4 = 1.75, with a count of 4.
    EXPECT_EQ(Sensors[1].MinuteAvg, 1.75f);
}

TEST_F(SamplingTest, ExtremesKeepTheTimeOfTheFirstOfEqualReadings) {
    MakeSensors(1);
    Shifts[1].Running = 1;
    // Left-overs without a time are empty: the first reading replaces them both.
    Sensors[1].Min[1] = -1;
    Sensors[1].Max[1] = 1000;
    std::vector<double> times;
    for (float v : {5.0f, 5.0f, 3.0f, 3.0f}) {
        clock.AdvanceMinutes(1);
        times.push_back(clock.Now());
        SetReading(1, v);
        Sensors_Input();
    }
    // Only a strictly lower or higher reading moves an extreme. The second 5 and the second 3
    // leave the times of the first ones, times[0] for the maximum and times[2] for the minimum.
    EXPECT_EQ(Sensors[1].Min[1], 3.0f);
    EXPECT_EQ(Sensors[1].MinTime[1], times[2]);
    EXPECT_EQ(Sensors[1].Max[1], 5.0f);
    EXPECT_EQ(Sensors[1].MaxTime[1], times[0]);
}

TEST_F(SamplingTest, FirstReadingOfZeroIsAValidExtreme) {
    MakeSensors(1);
    Shifts[2].Running = 1;
    SetReading(1, 0);
    Sensors_Input();
    const double first = clock.Now();
    // A zero that has a time is a real extreme, unlike a left-over without one; the next reading
    // of 2 moves only the maximum.
    EXPECT_EQ(Sensors[1].Min[2], 0.0f);
    EXPECT_EQ(Sensors[1].MinTime[2], first);
    EXPECT_EQ(Sensors[1].Max[2], 0.0f);
    EXPECT_EQ(Sensors[1].MaxTime[2], first);

    clock.AdvanceMinutes(1);
    SetReading(1, 2);
    Sensors_Input();
    EXPECT_EQ(Sensors[1].Min[2], 0.0f);
    EXPECT_EQ(Sensors[1].MinTime[2], first);
    EXPECT_EQ(Sensors[1].Max[2], 2.0f);
    EXPECT_EQ(Sensors[1].MaxTime[2], clock.Now());
}

TEST_F(SamplingTest, ShiftsNotRunningHaveNoExtremes) {
    MakeSensors(1);
    Shifts[3].Running = 1;
    for (long s = 1; s <= 4; ++s) {
        Sensors[1].Min[s] = 4;
        Sensors[1].MinTime[s] = 100;
        Sensors[1].Max[s] = 6;
        Sensors[1].MaxTime[s] = 100;
    }
    SetReading(1, 5);
    Sensors_Input();
    // Shifts 1, 2 and 4 are not running, so their extremes and times are cleared even though they
    // held figures.
    for (long s : {1, 2, 4}) {
        EXPECT_EQ(Sensors[1].Min[s], 0.0f);
        EXPECT_EQ(Sensors[1].MinTime[s], 0.0);
        EXPECT_EQ(Sensors[1].Max[s], 0.0f);
        EXPECT_EQ(Sensors[1].MaxTime[s], 0.0);
    }
    EXPECT_EQ(Sensors[1].Min[3], 4.0f); // 5 is neither lower nor higher
    EXPECT_EQ(Sensors[1].Max[3], 6.0f);
    EXPECT_EQ(Sensors[1].MinuteAvg, 5.0f);
}

TEST_F(SamplingTest, DemoWalkStartsFromAZeroReading) {
    struct Case {
        double start, direction, step;
        bool rising;
        float expected;
    };
    // Each case scripts three draws: the start is 0.35 + 0.1 × first, the second sets the
    // direction (0.75 gives rising, 0.5 falling), and a step of 0.01 × third is added or
    // subtracted. Case one gives 0.40 + 0.005 = 0.405, case two 0.37 − 0.003 = 0.367.
    const Case cases[] = {
        {0.5, 0.75, 0.5, true, static_cast<float>(0.35 + 0.1 * 0.5) + static_cast<float>(0.01 * 0.5)},
        {0.2, 0.5, 0.3, false, static_cast<float>(0.35 + 0.1 * 0.2) - static_cast<float>(0.01 * 0.3)},
    };
    MakeSensors(1);
    GeneralSetup.DemoMode = 1;
    for (const Case& c : cases) {
        Sensors[1].Current = 0;
        // Set opposite to the expected direction, so the check shows that the walk wrote the
        // direction rather than keeping it.
        Sensors[1].DemoRising = !c.rising;
        Script({c.start, c.direction, c.step});
        Sensors_Input();
        EXPECT_EQ(Sensors[1].Current, c.expected);
        EXPECT_EQ(Sensors[1].DemoRising, c.rising);
        // A walk starting from zero takes exactly three draws; Scripted would fail the test on a
        // fourth.
        EXPECT_EQ(g_next, 3u);
    }
    EXPECT_TRUE(tags.output.empty()); // DemoTag 0: used, but not sent
}

TEST_F(SamplingTest, DemoWalkTurnsAtItsBounds) {
    MakeSensors(1);
    Sensors[1].DemoTag = 2001;
    GeneralSetup.DemoMode = 1;
    UseDemoRandom(Lcg);

    Sensors_Input();
    float previous = Sensors[1].Current;
    // From a zero reading, the first value lies between 0.35 and 0.45, give or take one step of at
    // most 0.01.
    EXPECT_GE(previous, 0.35f - 0.01f);
    EXPECT_LT(previous, 0.45f + 0.01f);
    bool rising = Sensors[1].DemoRising;
    int top = 0, bottom = 0;
    for (int i = 0; i < 5000; ++i) {
        Sensors_Input();
        const float v = Sensors[1].Current;
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.7f);
        // DemoTag 2001 is the first output tag, so each value lands at output index 0.
        ASSERT_EQ(tags.output.at(0), v);
        ASSERT_LE(std::abs(v - previous), 0.01f);
        if (Sensors[1].DemoRising != rising) {
            // The direction turns only at a bound, and the value sits on it.
            ASSERT_EQ(v, rising ? 0.7f : 0.1f);
            ++(rising ? top : bottom);
        } else {
            ASSERT_TRUE(rising ? v >= previous : v <= previous);
        }
        rising = Sensors[1].DemoRising;
        previous = v;
    }
    // Over 5000 steps of at most 0.01 across a range of 0.6, the test expects more than five turns
    // at each bound.
    EXPECT_GT(top, 5);
    EXPECT_GT(bottom, 5);
}

TEST_F(SamplingTest, DemoModeOnAHighReadingFallsFromTheUpperBound) {
    MakeSensors(1);
    SetReading(1, 50);
    // A real reading of 50 comes first, far above the walk's upper bound of 0.7.
    Sensors_Input();
    GeneralSetup.DemoMode = 1;
    Sensors[1].DemoRising = true;
    Script({0.5, 0.5});
    Sensors_Input();
    // The first demo step clamps the value to 0.7 and turns the walk downward, though the rising
    // flag was set.
    EXPECT_EQ(Sensors[1].Current, 0.7f);
    EXPECT_FALSE(Sensors[1].DemoRising);
    Sensors_Input();
    // The next step falls by 0.01 × 0.5 from the bound; the two scripted values are all these
    // calls may draw.
    EXPECT_EQ(Sensors[1].Current, 0.7f - static_cast<float>(0.005));
}

TEST_F(SamplingTest, DemoValuesGoOnlyToValidOutputTags) {
    MakeSensors(5);
    Sensors[1].DemoTag = 0;
    Sensors[2].DemoTag = 2001;
    Sensors[3].DemoTag = 4048;
    Sensors[4].DemoTag = 4049;
    Sensors[5].DemoTag = 2002;
    Sensors[5].ValueTag = 0; // no input tag: no demo value at all
    GeneralSetup.DemoMode = 1;
    UseDemoRandom(Lcg);
    Sensors_Input();
    // Only tags 2001 and 4048, at output indices 0 and 2047, are written. DemoTag 0 and 4049 send
    // nothing, and sensor 5, without an input tag, gets no demo value.
    ASSERT_EQ(tags.output.size(), 2u);
    EXPECT_EQ(tags.output.at(0), Sensors[2].Current);
    EXPECT_EQ(tags.output.at(2047), Sensors[3].Current);
    EXPECT_GT(Sensors[1].Current, 0.0f);
    EXPECT_EQ(Sensors[5].Current, 0.0f);
    EXPECT_TRUE(tags.input.empty()); // nothing read from the host
}

TEST_F(SamplingTest, ReadingsThatCannotBeTakenNeverEnterTheFigures) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float value; // the tag's value, when the library answers at all
        bool libraryFails;
        const char* report;
        bool hostHasNoReading = false; // the library answers "no reading" for sensor 1's tag
    };
    const Case cases[] = {
        {"failing library", 0, true,
         "Sensors_Input, Line: 0, Error: 453-Sensor 1 gives no reading: Specified DLL function not found"},
        {"not a number", kNaN, false,
         "Sensors_Input, Line: 0, Error: 13-Sensor 1 gives no reading: not a number"},
        {"infinite", -kInf, false, "Sensors_Input, Line: 0, Error: 13-Sensor 1 gives no reading: infinite"},
        // The host's table cut short: its 0 is no measurement and must not become the minimum.
        {"no reading from the host", 0, false,
         "Sensors_Input, Line: 0, Error: 57-Sensor 1 gives no reading: the host has no reading for tag 1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecords();
        reporter.texts.clear();
        MakeSensors(2);
        Shifts[1].Running = 1;
        SetReading(1, 4);
        SetReading(2, 6);
        clock.Set(2004, 3, 5, 7, 0, 0);
        Sensors_Input(); // one good reading of 4 at 07:00:00

        SetReading(1, c.value);
        tags.fail = c.libraryFails;
        // The library's set of tags without a reading is keyed by input index, which is the tag
        // minus one.
        if (c.hostHasNoReading) tags.noReading.insert(Sensors[1].ValueTag - 1);
        for (int scan = 0; scan < 3; ++scan) {
            clock.AdvanceSeconds(5);
            Sensors_Input();
        }
        // Reported once, however many scans fail.
        const std::string sensor2Fails = "Sensors_Input, Line: 0, Error: 453-Sensor 2 gives no reading: "
                                         "Specified DLL function not found";
        std::vector<std::string> expected{c.report};
        if (c.libraryFails) expected.push_back(sensor2Fails);
        EXPECT_EQ(reporter.texts, expected);
        const SensorRec& r = Sensors[1];
        // Sensor 1 keeps only its one good reading: the failed scans add no sample, move no
        // extreme and leave Current finite.
        EXPECT_EQ(r.SampleCount, 1.0f);
        EXPECT_EQ(r.MinuteAvg, 4.0f);
        EXPECT_EQ(r.Min[1], 4.0f);
        EXPECT_EQ(r.Max[1], 4.0f);
        EXPECT_EQ(r.MinTime[1], MakeDate(2004, 3, 5, 7, 0, 0));
        EXPECT_TRUE(std::isfinite(r.Current));
        // The sensor next to it goes on unless the library itself is gone.
        EXPECT_EQ(Sensors[2].SampleCount, c.libraryFails ? 1.0f : 4.0f);

        reporter.texts.clear();
        tags.fail = false;
        tags.noReading.clear();
        SetReading(1, 2);
        Sensors_Input();
        Sensors_Input();
        // Recovery is reported once per sensor, on its first good reading; sensor 2 appears only
        // when the whole library had failed.
        std::vector<std::string> back{"Sensors_Input, Sensor 1 reads again"};
        if (c.libraryFails) back.push_back("Sensors_Input, Sensor 2 reads again");
        EXPECT_EQ(reporter.texts, back);
        EXPECT_EQ(r.SampleCount, 3.0f);
        EXPECT_EQ(r.Min[1], 2.0f);
        EXPECT_EQ(r.MinuteAvg, 8.0f / 3.0f); // 4, 2 and 2: the failed scans are not samples
    }
}

TEST_F(SamplingTest, DemoFailuresAreReportedAndTheWalkGoesOn) {
    MakeSensors(2);
    tags.fail = true;
    reporter.texts.clear();
    GeneralSetup.DemoMode = 1;
    Sensors[1].DemoTag = 2001;
    UseDemoRandom(Lcg);
    Sensors_Input();
    // With the library failing and one output tag, a single report appears, under DemoInput rather
    // than Sensors_Input.
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0], "DemoInput, Line: 0, Error: 453-Specified DLL function not found");
    EXPECT_GT(Sensors[1].Current, 0.0f); // the walk itself went on
}

TEST_F(SamplingTest, MissingLibraryAndMissingRecordsAreReported) {
    MakeSensors(1);
    // Held in an optional so that resetting it removes the guard and puts the library back partway
    // through the test.
    std::optional missing(Seam<TagLibrary>::Install(nullptr));
    Sensors_Input();
    ASSERT_EQ(reporter.texts.size(), 1u);
    // Only the prefix with the error number is checked, not the rest of the text.
    EXPECT_EQ(reporter.texts[0].rfind("Sensors_Input, Line: 0, Error: 53-", 0), 0u);

    missing.reset();
    reporter.texts.clear();
    // Only one record was made, so the two subscript reports match sensors 2 and 3. Sensor 1,
    // which failed before, reports that it reads again and takes the reading of 8.
    MaxSensorNumber = 3; // beyond the records
    SetReading(1, 8);
    Sensors_Input();
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"Sensors_Input, Sensor 1 reads again",
                                        "Sensors_Input, Line: 0, Error: 9-Subscript out of range",
                                        "Sensors_Input, Line: 0, Error: 9-Subscript out of range"}));
    EXPECT_EQ(Sensors[1].Current, 8.0f);
}

} // namespace
} // namespace velmora::test
