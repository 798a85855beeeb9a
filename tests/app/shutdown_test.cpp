/*
 * Tests how closing the main window is decided, through File > Exit or the close box, against
 * scripted message-box answers and a fake host. Each parameter case sets the program's globals,
 * runs Close, and compares the result, the title and icon of every box shown, and any reported
 * error. Close calls MnuFileExit_Click first for File > Exit and reaches FrmMain_Unload only if
 * that asked the window to close. A separate test checks the full wording and buttons of the
 * refusal and confirmation boxes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/password.h"
#include "app/shutdown.h"
#include "engine/records.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

using test::FakeTags;
using test::RecordingReporter;
using test::ScriptedUi;

enum class Via { CloseBox, FileExit };
enum class Outcome { RunsOn, Ends };
// A value for the autoloader field that is no answer: it sets the fake host to fail the question
// instead.
constexpr int kHostFails = -1;

struct Box {
    std::string title;
    MsgIcon icon;
    // The defaulted comparison uses title and icon only, so the expected box lists ignore text and
    // buttons.
    bool operator==(const Box&) const = default;
};

struct CloseCase {
    const char* name;
    Via via;
    bool reportOnly;
    int16_t passwords, level, confirm, closeWithScada;
    int autoloader; // IsAutoloaderRunning's answer, or kHostFails
    MsgAnswer answer;
    Outcome outcome;
    std::vector<Box> boxes;
};

// Found by googletest for printing a parameter, so failure messages show the case's name.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

const Box kPasswordNoIcon{"Password Check - Level 2 Required", MsgIcon::None};
const Box kPasswordInfo{"Password Check - Level 2 Required", MsgIcon::Information};
const Box kConfirm{"Exit Velmoraii", MsgIcon::Critical};

class CloseTest : public ::testing::TestWithParam<CloseCase> {
  protected:
    test::ProgramStateReset state; // first made, last gone
    FakeTags tags;
    ScriptedUi ui;
    RecordingReporter reporter;
};

// What the main window does: File > Exit asks it to close, and every close runs the handler.
Outcome Close(Via via, const ScriptedUi& ui) {
    if (via == Via::FileExit) {
        MnuFileExit_Click();
        // Nothing asked the window to close, so the unload handler never runs and no box from it
        // appears.
        if (ui.closeRequests == 0) return Outcome::RunsOn;
    }
    return FrmMain_Unload() == CloseDecision::End ? Outcome::Ends : Outcome::RunsOn;
}

TEST_P(CloseTest, DecidesAndAsks) {
    const CloseCase& c = GetParam();
    ReportOnlyMode = c.reportOnly;
    GeneralSetup.PasswordEnabled = c.passwords;
    CurrentPasswordLevel = c.level;
    GeneralSetup.ConfirmToClose = c.confirm;
    GeneralSetup.CloseWithScada = c.closeWithScada;
    // In the failing case the host call errors out; the test expects that closing still ends, with
    // error 453 reported under frmMain.Unload.
    tags.fail = c.autoloader == kHostFails;
    tags.autoloader = c.autoloader;
    // A single scripted answer, used only if a box that asks is shown.
    ui.answers = {c.answer};

    EXPECT_EQ(Close(c.via, ui), c.outcome);
    std::vector<Box> boxes;
    for (const auto& shown : ui.shown)
        boxes.push_back({shown.title, shown.icon});
    EXPECT_EQ(boxes, c.boxes);
    if (c.autoloader == kHostFails)
        EXPECT_EQ(
            reporter.texts,
            std::vector<std::string>{"frmMain.Unload, Line: 0, Error: 453-Specified DLL function not found"});
    else
        EXPECT_TRUE(reporter.texts.empty());
}

const auto OK = MsgAnswer::OK;
const auto Cancel = MsgAnswer::Cancel;

// In these cases a refusal from File > Exit has no icon, while one from the close box has the
// information icon. With host following on and the host stopped, closing ends at any level.
// Report-only mode ends without a box.
INSTANTIATE_TEST_SUITE_P(
    Paths, CloseTest,
    ::testing::Values(
        // name, via, report-only, passwords, level, confirm, close-with-host, autoloader, answer
        CloseCase{
            "ExitAtLevel0", Via::FileExit, false, 1, 0, 1, 0, 1, OK, Outcome::RunsOn, {kPasswordNoIcon}},
        CloseCase{
            "ExitAtLevel1", Via::FileExit, false, 1, 1, 0, 0, 1, OK, Outcome::RunsOn, {kPasswordNoIcon}},
        CloseCase{
            "CloseBoxAtLevel0", Via::CloseBox, false, 1, 0, 0, 0, 1, OK, Outcome::RunsOn, {kPasswordInfo}},
        CloseCase{
            "CloseBoxAtLevel1", Via::CloseBox, false, 1, 1, 1, 0, 1, OK, Outcome::RunsOn, {kPasswordInfo}},
        CloseCase{
            "ExitAtLevel2Confirmed", Via::FileExit, false, 1, 2, 1, 0, 1, OK, Outcome::Ends, {kConfirm}},
        CloseCase{"ExitAtLevel3Cancelled",
                  Via::FileExit,
                  false,
                  1,
                  3,
                  1,
                  0,
                  1,
                  Cancel,
                  Outcome::RunsOn,
                  {kConfirm}},
        CloseCase{"CloseBoxAtLevel2Cancelled",
                  Via::CloseBox,
                  false,
                  1,
                  2,
                  1,
                  0,
                  1,
                  Cancel,
                  Outcome::RunsOn,
                  {kConfirm}},
        CloseCase{
            "NoPasswordsNoConfirmation", Via::FileExit, false, 0, 0, 0, 0, 1, Cancel, Outcome::Ends, {}},
        CloseCase{"NoPasswordsConfirmed", Via::CloseBox, false, 0, 0, 1, 0, 1, OK, Outcome::Ends, {kConfirm}},
        CloseCase{
            "HostStoppedEndsEvenAtLevel0", Via::CloseBox, false, 1, 0, 1, 1, 0, Cancel, Outcome::Ends, {}},
        CloseCase{"HostStoppedButNotFollowed",
                  Via::CloseBox,
                  false,
                  1,
                  0,
                  1,
                  0,
                  0,
                  OK,
                  Outcome::RunsOn,
                  {kPasswordInfo}},
        CloseCase{
            "HostRunningFollowed", Via::CloseBox, false, 1, 2, 1, 1, 1, Cancel, Outcome::RunsOn, {kConfirm}},
        CloseCase{
            "HostCannotBeAsked", Via::CloseBox, false, 1, 0, 1, 0, kHostFails, Cancel, Outcome::Ends, {}},
        CloseCase{"ReportOnly", Via::CloseBox, true, 1, 0, 1, 0, 1, Cancel, Outcome::Ends, {}}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

// Both calls share one program state: at level 1 the refusal shows only an OK button, and at level
// 2 the confirmation is answered Cancel, so both refuse.
TEST(CloseTexts, PasswordRefusalAndConfirmationReadAsTheOperatorSeesThem) {
    test::ProgramStateReset state;
    FakeTags tags;
    ScriptedUi ui;
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.ConfirmToClose = 1;
    CurrentPasswordLevel = 1;
    EXPECT_EQ(FrmMain_Unload(), CloseDecision::Refuse);
    CurrentPasswordLevel = 2;
    ui.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(FrmMain_Unload(), CloseDecision::Refuse);

    ASSERT_EQ(ui.shown.size(), 2u);
    // The texts use CRLF line breaks, as the message box shows them.
    EXPECT_EQ(ui.shown[0].text, "Password Level 2 is required for this option.\r\n\r\n"
                                "The current Password Level is set to Level 1.\r\n\r\n"
                                "Please set the Password Level to Level 2 and retry.");
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui.shown[1].text, "Please confirm to Exit Velmoraii");
    EXPECT_EQ(ui.shown[1].buttons, MsgButtons::OKCancel);
}

} // namespace
} // namespace velmora
