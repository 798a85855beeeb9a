/*
 * Tests the password rules with no window. CheckPasswordLevel allows or refuses against
 * CurrentPasswordLevel and shows a message when it refuses. SetPassword writes the level into both
 * captions, decides whether the password setup entry is shown and restarts the time-out. Each test
 * sets GeneralSetup and CurrentPasswordLevel directly and reads the results back from the fakes
 * and the Display model.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/password.h"
#include "engine/display.h"
#include "engine/records.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

class Password : public ::testing::Test {
  protected:
    // The client name gives every caption a known stem, so the tests below can compare whole
    // captions.
    void SetUp() override { GeneralSetup.ClientName = "XYZ Corporation"; }
    test::ProgramStateReset state; // first made, last gone
    test::FakeClock clock{MakeDate(2004, 3, 5, 14, 7, 9)};
    test::ScriptedUi ui;
    test::RecordingReporter reporter;
    test::CountingDisplay display;
};

TEST_F(Password, CheckRefusesBelowTheLevelOnlyWhileProtectionIsOn) {
    struct Case {
        int16_t enabled, current, required;
        bool allowed;
    };
    // Only PasswordEnabled of 1 protects: with 0 or 2 any level passes, as the {2, 0, 2} case
    // shows. With 1 the current level must be at least the required one, so 2 against 2 passes and
    // 1 against 2 fails.
    const Case cases[] = {
        {0, 0, 3, true},  {1, 2, 2, true},  {1, 3, 2, true},
        {1, 1, 2, false}, {1, 2, 3, false}, {2, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + "/" + std::to_string(c.current) + "/" +
                     std::to_string(c.required));
        // Cleared for each case so that the count below covers this case's call alone.
        ui.shown.clear();
        GeneralSetup.PasswordEnabled = c.enabled;
        CurrentPasswordLevel = c.current;
        EXPECT_EQ(CheckPasswordLevel(c.required, false), c.allowed);
        EXPECT_EQ(ui.shown.size(), c.allowed ? 0u : 1u);
    }
}

TEST_F(Password, RefusalMessageNamesBothLevels) {
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 1;
    // The second argument picks the icon: true gives Information and false gives none, as the
    // checks below show.
    EXPECT_FALSE(CheckPasswordLevel(2, true));
    EXPECT_FALSE(CheckPasswordLevel(3, false));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(ui.shown[0].text, "Password Level 2 is required for this option.\r\n\r\n"
                                "The current Password Level is set to Level 1.\r\n\r\n"
                                "Please set the Password Level to Level 2 and retry.");
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.shown[1].title, "Password Check - Level 3 Required");
    EXPECT_EQ(ui.shown[1].icon, MsgIcon::None);
}

TEST_F(Password, SetPasswordShowsTheLevelAndTheSetupEntry) {
    struct Case {
        int16_t enabled, level;
        const char* suffix;
        bool setupVisible;
    };
    // The suffix follows the level even with protection off. The setup entry shows only when
    // protection is off or the level is 3.
    const Case cases[] = {
        {0, 0, "", true},
        {1, 0, "", false},
        {1, 1, " (Level 1)", false},
        {1, 2, " (Level 1 & 2)", false},
        {0, 2, " (Level 1 & 2)", true},
        {1, 3, " (Level 1, 2 & 3)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + "/" + std::to_string(c.level));
        GeneralSetup.PasswordEnabled = c.enabled;
        CurrentPasswordLevel = c.level;
        // Zeroed so that the check below proves SetPassword stamps the current fake time.
        LastActivityTime = 0;
        const int before = display.changed;
        SetPassword();
        EXPECT_EQ(Display.MainCaption, std::string("Velmoraii - XYZ Corporation") + c.suffix);
        EXPECT_EQ(Display.ReportCaption, std::string("Velmoraii Reporter - XYZ Corporation") + c.suffix);
        EXPECT_EQ(Display.PasswordSetupMenuVisible, c.setupVisible);
        EXPECT_EQ(LastActivityTime, clock.Now());
        EXPECT_GT(display.changed, before);
    }
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(Password, LevelOutOfRangeOnlyRestartsTheTimeOut) {
    SetPassword();
    // Level 7 is past 3, so no suffix is added, yet the time-out still restarts at the new time.
    CurrentPasswordLevel = 7;
    clock.AdvanceMinutes(3);
    SetPassword();
    EXPECT_EQ(Display.MainCaption, "Velmoraii - XYZ Corporation");
    EXPECT_EQ(LastActivityTime, clock.Now());
}

} // namespace
} // namespace velmora
