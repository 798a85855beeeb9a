#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/acknowledge.h"
#include "engine/alarms.h"
#include "engine/limits.h"
#include "tests/app/app_fixture.h"

namespace velmora {
namespace {

class AlarmsCycle : public test::AppFixture {
  protected:
    static constexpr int32_t kAlarmIndex = 4; // input tag 5 receives sensor 1's state

    void SetUp() override {
        AppFixture::SetUp();
        AddSensor(1, 1);
        SetShift(1, "00:00", "23:59");
        tags.input[0] = 100;
        SizeLimits();
        SensorLimits[1] = {.Stel = 50, .Ceiling = 400, .ActionLevel = 50, .AlarmTag = kAlarmIndex + 1};
    }
    std::vector<float> AlarmTagWrites(int32_t index = kAlarmIndex) const {
        std::vector<float> v;
        for (const auto& [i, value] : tags.inputWrites)
            if (i == index) v.push_back(value);
        return v;
    }
    static std::string LastLogLine() {
        std::ifstream in(AlarmLogPath());
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        return last;
    }
};

TEST_F(AlarmsCycle, TheCeilingIsCheckedEveryScanAndTheShiftFiguresOnceTheMinuteIsCalculated) {
    // Sensor 2 is above its ceiling from the first scan; the first tick also runs a minute.
    AddSensor(2, 2);
    tags.input[1] = 500;
    SizeLimits();
    SensorLimits[2] = {.Ceiling = 400, .AlarmTag = 6};
    RunFor(1);
    EXPECT_EQ(SensorAlarms[2].state, AlarmLevel::Alarm);
    EXPECT_EQ(SensorAlarms[2].cause.figure, AlarmFigure::Ceiling);
    EXPECT_EQ(AlarmTagWrites(5), std::vector<float>{2.0f});

    // A steady 100 raises sensor 1's STEL towards 100 (limit 50, action level 50 %): the
    // tag hears of each change of state once, as it happens, and of nothing else.
    RunFor(15 * 60);
    EXPECT_EQ(AlarmTagWrites(), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_GE(Sensors[1].Stel[1][0], 50.0f);

    EXPECT_TRUE(reporter.texts.empty());
}

// A breach read half way through a minute reaches the alarm tag and the unacknowledged tag
// in the scan that read it, and the acknowledgement in the moment it is made.
TEST_F(AlarmsCycle, ABreachAndItsAcknowledgementReachTheTagsAtOnce) {
    SensorLimits[1] = {.Ceiling = 400, .AlarmTag = kAlarmIndex + 1, .UnackTag = kAlarmIndex + 2};
    RunFor(1);
    const int minute = LastMinute;
    RunFor(10);
    tags.inputWrites.clear();
    tags.input[0] = 500;
    RunFor(5);
    ASSERT_EQ(LastMinute, minute); // no minute has run since
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{kAlarmIndex, 2.0f}, {kAlarmIndex + 1, 1.0f}}));
    tags.inputWrites.clear();
    CurrentPasswordLevel = 2;
    AcknowledgeAlarms();
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{kAlarmIndex + 1, 0.0f}}));
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ActiveAcknowledged);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(AlarmsCycle, AcknowledgingNeedsLevelTwoWhileProtectionIsOn) {
    tags.input[0] = 500;
    RunFor(1);
    tags.input[0] = 100;
    RunFor(5);
    ASSERT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);
    GeneralSetup.PasswordEnabled = 1;

    CurrentPasswordLevel = 1;
    AcknowledgeAlarms();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);

    CurrentPasswordLevel = 2;
    const int changed = display.changed;
    AcknowledgeAlarms();
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Normal);
    EXPECT_GT(display.changed, changed);
    EXPECT_NE(LastLogLine().find("\tCeiling\t100\t400\tNORMAL\tAcknowledged\t2\t"), std::string::npos)
        << LastLogLine();
    // The acknowledgement says what it did.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].title, "Acknowledge Alarms");
    EXPECT_EQ(ui.shown[1].text.rfind("Acknowledged: 1/ ", 0), 0u) << ui.shown[1].text;
    EXPECT_EQ(AlarmTagWrites().back(), 0.0f);
}

} // namespace
} // namespace velmora
