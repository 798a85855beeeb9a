#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace velmora::test {
namespace {

class CalcsTest : public EngineTest {
  protected:
    void SetUp() override {
        MakeSensors(1);
        Shifts[1].Running = 1;
    }
};

// The minute update with every step rounded to single precision; volatile keeps the
// compiler from carrying a wider intermediate.
float Reference(float average, float minute, float keep, float weight) {
    volatile float x = average * keep;
    x = x + minute;
    x = x / weight;
    return x;
}

TEST_F(CalcsTest, AveragesOfAConstantMinuteAverage) {
    Sensors[1].MinuteAvg = 100;
    float av = 0, stel = 0;
    for (int minute = 1; minute <= 480; ++minute) {
        Shift_Calcs();
        av = Reference(av, 100, 479, 480);
        stel = Reference(stel, 100, 14, 15);
        ASSERT_EQ(Sensors[1].Av8Hr[1], av) << "minute " << minute;
        ASSERT_EQ(Sensors[1].Stel[1][0], stel) << "minute " << minute;
        if (minute == 1) {
            EXPECT_EQ(Sig7(Sensors[1].Av8Hr[1]), "0.2083333");
            EXPECT_EQ(Sig7(Sensors[1].Stel[1][0]), "6.666667");
        }
        if (minute == 15) {
            EXPECT_EQ(Sig7(Sensors[1].Stel[1][0]), "64.47356");
        }
    }
    EXPECT_EQ(Sig7(Sensors[1].Av8Hr[1]), "63.25041");
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(CalcsTest, NewStelTakesItsRankInTheList) {
    const float first = 100.0f / 15.0f; // 6.666667, the STEL after one minute of 100
    const double t = 5000;              // marks the entry made now
    struct Case {
        std::array<float, 4> list;
        std::array<double, 4> times;
        float stel, minute;
        std::array<float, 4> expected;
        std::array<double, 4> expectedTimes;
    };
    const Case cases[] = {
        {{10, 8, 6, 4}, {1, 2, 3, 4}, 6, 6, {10, 8, 6, 6}, {1, 2, 3, t}},
        {{10, 8, 6, 4}, {1, 2, 3, 4}, 4, 4, {10, 8, 6, 4}, {1, 2, 3, 4}},
        {{10, 8, 6, 4}, {1, 2, 3, 4}, 9, 9, {10, 9, 8, 6}, {1, t, 2, 3}},
        {{10, 8, 6, 4}, {1, 2, 3, 4}, 12, 12, {12, 10, 8, 6}, {t, 1, 2, 3}},
        {{first, 0, 0, 0}, {1, 0, 0, 0}, first, 0, {first, first * 14.0f / 15.0f, 0, 0}, {1, t, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    clock.Set(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "new STEL from " << c.stel << " and " << c.minute);
        Sensors[1].Stel[1][0] = c.stel;
        Sensors[1].MinuteAvg = c.minute;
        for (long k = 1; k <= 4; ++k) {
            Sensors[1].Stel[1][k] = c.list[k - 1];
            Sensors[1].StelTime[1][k] = c.times[k - 1];
        }
        Shift_Calcs();
        for (long k = 1; k <= 4; ++k) {
            EXPECT_EQ(Sensors[1].Stel[1][k], c.expected[k - 1]) << "entry " << k;
            EXPECT_EQ(Sensors[1].StelTime[1][k], c.expectedTimes[k - 1]) << "entry " << k;
        }
        EXPECT_EQ(Sensors[1].StelTime[1][0], 0.0);
    }
    EXPECT_EQ(Sig7(first * 14.0f / 15.0f), "6.222222");
}

TEST_F(CalcsTest, OnlyRunningShiftsOfEnabledSensorsAdvance) {
    MakeSensors(4);
    Sensors[2].Enabled = 0;
    Sensors[3].ValueTag = 0;       // enabled but without input: decays towards 0
    Sensors[4].ReadFailing = true; // no reading in the whole minute: no minute to count
    Sensors[4].SampleCount = 0;
    Shifts[1].Running = 0;
    Shifts[2].Running = 1;
    Shifts[4].Running = 1;
    for (long n = 1; n <= 4; ++n) {
        Sensors[n].MinuteAvg = n == 3 ? 0.0f : 30.0f;
        for (long s = 1; s <= 4; ++s) {
            Sensors[n].Av8Hr[s] = static_cast<float>(10 * s);
            Sensors[n].Stel[s][0] = static_cast<float>(10 * s);
        }
    }
    Shift_Calcs();
    // One step from 20 (shift 2) or 40 (shift 4) with a minute of 30 (sensor 1) or 0
    // (sensor 3), worked out once: (20 x 479 + 30) / 480 = 9610 / 480, (20 x 14 + 30) / 15
    // = 310 / 15, ... each rounded to the nearest single.
    struct Advanced {
        float av8Hr, stel;
    };
    const auto advanced = [](long n, long s) -> Advanced {
        if (n == 1) return s == 2 ? Advanced{20.020834f, 20.666666f} : Advanced{39.9791679f, 39.3333321f};
        return s == 2 ? Advanced{19.958334f, 18.666666f} : Advanced{39.9166679f, 37.3333321f};
    };
    for (long n = 1; n <= 4; ++n) {
        for (long s = 1; s <= 4; ++s) {
            SCOPED_TRACE(testing::Message() << "sensor " << n << " shift " << s);
            const float before = static_cast<float>(10 * s);
            const bool advances = n != 2 && n != 4 && (s == 2 || s == 4);
            EXPECT_EQ(Sensors[n].Av8Hr[s], advances ? advanced(n, s).av8Hr : before);
            EXPECT_EQ(Sensors[n].Stel[s][0], advances ? advanced(n, s).stel : before);
            EXPECT_EQ(Sensors[n].Stel[s][1], advances ? Sensors[n].Stel[s][0] : 0.0f);
        }
    }
}

TEST_F(CalcsTest, OverflowIsReportedAndTheRestStillAdvances) {
    MakeSensors(2);
    Shifts[2].Running = 1;
    Sensors[1].Av8Hr[1] = 3e38f; // x 479 no longer fits a single
    Sensors[1].MinuteAvg = 15;
    Sensors[2].MinuteAvg = 15;
    Shift_Calcs();
    EXPECT_EQ(reporter.texts, std::vector<std::string>{"Shift_Calcs, Line: 0, Error: 6-Overflow"});
    EXPECT_EQ(Sensors[1].Av8Hr[1], 3e38f);
    EXPECT_EQ(Sensors[1].Stel[1][0], 1.0f);
    EXPECT_EQ(Sensors[1].Stel[1][1], 1.0f);
    EXPECT_EQ(Sensors[1].Av8Hr[2], 0.03125f);
    EXPECT_EQ(Sensors[2].Av8Hr[1], 0.03125f);
}

TEST_F(CalcsTest, MissingRecordsAreReported) {
    Sensors[1].MinuteAvg = 15;
    MaxSensorNumber = 2; // beyond the records
    Shift_Calcs();
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{"Shift_Calcs, Line: 0, Error: 9-Subscript out of range"});
    EXPECT_EQ(Sensors[1].Stel[1][0], 1.0f);
}

} // namespace
} // namespace velmora::test
