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

    // A steady 100 raises sensor 1's STEL towards 100; each minute's state goes to the tag
    // from the STEL just calculated. The shift starts at the first minute run, so the
    // k-th run has k - 1 calculations behind it.
    RunFor(15 * 60);
    const std::vector<float> writes = AlarmTagWrites();
    // The STEL after 0, 1, 2, ... calculations of a minute of 100, each step rounded to
    // single: 100 x (1 - (14/15)^n). The limit is 50 and the action level 50 %.
    const float stels[] = {0,           6.66666651f, 12.8888884f, 18.6962967f, 24.1165447f, 29.1754417f,
                           33.8970795f, 38.3039398f, 42.4170074f, 46.2558746f, 49.8388176f, 53.1828995f,
                           56.304039f,  59.2171021f, 61.9359627f, 64.4735641f, 66.8419952f, 69.0525284f};
    ASSERT_GE(writes.size(), 15u);
    ASSERT_LE(writes.size(), std::size(stels));
    for (size_t k = 1; k <= writes.size(); ++k) {
        const float stel = stels[k - 1];
        const float level = stel >= 50 ? 2.0f : stel >= 25 ? 1.0f : 0.0f;
        EXPECT_EQ(writes[k - 1], level) << k;
    }
    EXPECT_EQ(Sensors[1].Stel[1][0], stels[writes.size() - 1]);
    EXPECT_EQ(writes.front(), 0.0f);
    EXPECT_EQ(writes.back(), 2.0f);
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
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Normal);
    EXPECT_GT(display.changed, changed);
    EXPECT_NE(LastLogLine().find("\tNORMAL"), std::string::npos) << LastLogLine();
    std::ifstream in(AlarmLogPath());
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("\tCeiling\t100\t400\tACKNOWLEDGED (Level 2)\n"), std::string::npos) << log;
}

} // namespace
} // namespace velmora
