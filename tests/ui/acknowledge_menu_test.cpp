/*
 * Checks that Options > Acknowledge Alarms clears a latched sensor alarm only at password level 2.
 * Each test gets a fresh temporary program folder, removed after the base fixture's teardown. The
 * test raises a ceiling alarm, then triggers the action at level 1, where a refusal box appears,
 * and again at level 2.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

class AcknowledgeMenuTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-ack-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and returns null on failure, so pattern then names
        // the created folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetProgramFolder(folder_);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
};

TEST_F(AcknowledgeMenuTest, OptionsAcknowledgeAlarmsClearsAtLevelTwo) {
    QAction* acknowledge = Action("mnuOptionsAcknowledge");
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_EQ(acknowledge->text(), "&Acknowledge Alarms");
    EXPECT_TRUE(Find<QMenu>("mnuOptions")->actions().contains(acknowledge));

    MakeSensors({{1, "H2S Digester"}}, 1);
    SizeLimits();
    SensorLimits[1].Ceiling = 10;
    Sensors[1].Current = 12;
    Alarms_Scan();
    // A reading of 12 against a ceiling of 10 raised the alarm; 1 is below it, yet the state must
    // stay latched.
    Sensors[1].Current = 1;
    Alarms_Scan();
    ASSERT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);

    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 1;
    // Answers the password refusal box that the level 1 attempt shows.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    acknowledge->trigger();
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);

    CurrentPasswordLevel = 2;
    acknowledge->trigger();
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Normal);
    // Still one box: the level 2 acknowledgement shows nothing during the trigger itself.
    EXPECT_EQ(ui::QtUi::Shown().size(), 1u);
}

} // namespace
} // namespace velmora::test
