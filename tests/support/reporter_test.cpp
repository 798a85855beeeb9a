#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/paths.h"
#include "support/reporter.h"
#include "tests/fakes/fakes.h"
#include "tests/support/scratch.h"

namespace velmora {
namespace {

using test::FakeClock;
using test::ReadFile;
using test::ScratchDir;
using test::ScriptedUi;

const std::string kReport = "frmMain.Load, Line: 0, Error: 13-Type mismatch";

struct ReporterCase {
    const char* name;
    int16_t show;
    std::optional<MsgAnswer> answer; // the user's choice when a box is shown
    bool boxShown;
    int closeRequests;
};

// Test names instead of byte dumps in the listing.
void PrintTo(const ReporterCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusLogReporterTest : public ::testing::TestWithParam<ReporterCase> {
  protected:
    ~StatusLogReporterTest() override {
        ShowErrorMessages = 0;
        StatusLogPath.clear();
    }
};

TEST_P(StatusLogReporterTest, LogsAlwaysAndAsksOnlyWhenMessagesAreShown) {
    const ReporterCase& c = GetParam();
    ScratchDir dir;
    FakeClock clock(MakeDate(2026, 12, 9, 17, 27, 24));
    ScriptedUi ui;
    if (c.answer) ui.answers.push_back(*c.answer);
    StatusLogPath = dir / "VelmoraII.log";
    ShowErrorMessages = c.show;

    StatusLogReporter reporter;
    {
        const auto installed = Seam<ErrorReporter>::Install(&reporter);
        ReportError("frmMain.Load", VbError(kErrTypeMismatch));
    }

    EXPECT_EQ(ReadFile(StatusLogPath), "09/12/26 17:27:24 - " + kReport + "\r\n");
    ASSERT_EQ(ui.shown.size(), c.boxShown ? 1u : 0u);
    if (c.boxShown) {
        EXPECT_EQ(ui.shown[0].title, "Velmoraii - Status Message");
        EXPECT_EQ(ui.shown[0].text,
                  "WARNING - PROGRAM ERROR\r\n\r\n" + kReport + "\r\n\r\nDo you wish to exit Velmoraii");
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::None);
    }
    EXPECT_EQ(ui.closeRequests, c.closeRequests);
}

INSTANTIATE_TEST_SUITE_P(Switch, StatusLogReporterTest,
                         ::testing::Values(ReporterCase{"Hidden", 0, std::nullopt, false, 0},
                                           ReporterCase{"OnlyOneCounts", 2, std::nullopt, false, 0},
                                           ReporterCase{"ShownNoRunsOn", 1, MsgAnswer::No, true, 0},
                                           ReporterCase{"ShownYesAsksToClose", 1, MsgAnswer::Yes, true, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StatusLogReporter, UnwritableLogStillShowsTheBox) {
    ScratchDir dir;
    FakeClock clock;
    ScriptedUi ui;
    ui.answers.push_back(MsgAnswer::No);
    StatusLogPath = dir / "missing/VelmoraII.log";
    ShowErrorMessages = 1;
    StatusLogReporter reporter;
    EXPECT_NO_THROW(reporter.Report(kReport));
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(StatusLogPath));
    ShowErrorMessages = 0;
    StatusLogPath.clear();
}

} // namespace
} // namespace velmora
