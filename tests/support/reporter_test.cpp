/*
 * Tests StatusLogReporter, which writes each report as a stamped line to StatusLogPath. When
 * ShowErrorMessages is exactly 1, it also shows a Yes/No box, and Yes asks the program to close.
 * FakeClock fixes the stamps and ScriptedUi supplies the answers. Repeats of the same text within
 * a minute are held back as a count. That count is written by Flush once the minute is over, or
 * when the reporter is destroyed. Notes are always written and never ask.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/reporter.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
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
    // This value is given to ShowErrorMessages; closeRequests is how many close requests the
    // reporter must make.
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
    test::ProgramStateReset state;
};

TEST_P(StatusLogReporterTest, LogsAlwaysAndAsksOnlyWhenMessagesAreShown) {
    const ReporterCase& c = GetParam();
    ScratchDir dir;
    FakeClock clock(MakeDate(2026, 12, 9, 17, 27, 24));
    ScriptedUi ui;
    // An answer is queued only for cases that expect a box.
    if (c.answer) ui.answers.push_back(*c.answer);
    StatusLogPath = dir / "VelmoraII.log";
    ShowErrorMessages = c.show;

    StatusLogReporter reporter;
    {
        // The inner block ends the installation before the checks run.
        const auto installed = Seam<ErrorReporter>::Install(&reporter);
        // Routine and error build the report text, for example "frmMain.Load, Line: 0, Error:
        // 13-Type mismatch", which is kReport.
        ReportError("frmMain.Load", VbError(kErrTypeMismatch));
    }

    EXPECT_EQ(ReadFile(StatusLogPath), "09/12/26 17:27:24 - " + kReport + "\r\n");
    // ASSERT stops the test before shown[0] is read when no box was shown.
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
    test::ProgramStateReset state;
    ScratchDir dir;
    FakeClock clock;
    ScriptedUi ui;
    ui.answers.push_back(MsgAnswer::No);
    StatusLogPath = dir / "missing/VelmoraII.log";
    ShowErrorMessages = 1;
    StatusLogReporter reporter;
    // The log's folder does not exist. Report must not throw, the box still appears, and nothing
    // is created on disk.
    EXPECT_NO_THROW(reporter.Report(kReport));
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(StatusLogPath));
}

// The log lines without their time stamps.
std::vector<std::string> LogTexts(const std::string& log) {
    // Splits on CRLF and drops everything up to and including the first " - ". For example,
    // "09/12/26 17:27:24 - x\r\n" gives {"x"}. A trailing CRLF ends the loop, because at then
    // equals the size.
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end - at);
        texts.push_back(line.substr(line.find(" - ") + 3));
        // A last piece without a line end is still kept.
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return texts;
}

class ReportFolding : public ::testing::Test {
  protected:
    ReportFolding() { StatusLogPath = dir / "VelmoraII.log"; }
    // The globals set for these tests are reset so that later tests do not inherit them.
    ~ReportFolding() override {
        ShowErrorMessages = 0;
        StatusLogPath.clear();
    }
    ScratchDir dir;
    // The clock starts at the top of the minute, so the seconds given to at() count from 17:27:00.
    FakeClock clock{MakeDate(2026, 12, 9, 17, 27, 0)};
    ScriptedUi ui;
};

TEST_F(ReportFolding, RepeatsWithinAMinuteBecomeOneCountedLineAndOnlyTheFirstAsks) {
    const std::string a = "Sensors_Input, Line: 0, Error: 53-File not found: pvlink.so";
    const std::string b = "Shift_Outputs, Line: 0, Error: 53-File not found: pvlink.so";
    ShowErrorMessages = 1;
    ui.answers = {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No, MsgAnswer::No};
    {
        StatusLogReporter reporter;
        auto at = [&](int second, const std::string& text) {
            // Seconds past 59 roll into the next minute; for example, 61 sets 17:28:01.
            clock.Set(2026, 12, 9, 17, 27 + second / 60, second % 60);
            reporter.Report(text);
        };
        // Trace: a and b at 0 are written and each asks. a at 10 and 59 become a count of 2, and b
        // at 30 a count of 1. After the flush, a at 61 and b at 80 open new minutes and are
        // written and ask, and a at 70 is counted. That makes six lines and four boxes.
        at(0, a);
        at(0, b); // a different report does not end a's minute
        at(10, a);
        at(30, b);
        at(59, a);
        clock.Set(2026, 12, 9, 17, 28, 0);
        reporter.Flush(false); // the minute is over: the counts are written
        at(61, a);             // written at once again
        at(70, a);
        at(80, b);
        EXPECT_EQ(
            LogTexts(ReadFile(StatusLogPath)),
            (std::vector<std::string>{a, b, a + " (repeated 2 times)", b + " (repeated 1 times)", a, b}));
        EXPECT_EQ(ui.shown.size(), 4u); // one box per line written at once
    }                                   // the program ends: the open count is not lost
    // Destroying the reporter writes the count held for a at 70.
    EXPECT_EQ(LogTexts(ReadFile(StatusLogPath)).back(), a + " (repeated 1 times)");
}

TEST_F(ReportFolding, NotesGoToTheLogWithoutABox) {
    const std::string error = "Sensors_Input, Line: 0, Error: 453-Sensor 1 gives no reading: Specified DLL "
                              "function not found";
    const std::string note = "Sensors_Input, Sensor 1 reads again";
    ShowErrorMessages = 1;
    ui.answers = {MsgAnswer::No};
    StatusLogReporter reporter;
    reporter.Report(error);
    reporter.Note(note);
    reporter.Note(note); // a note is never folded away either
    EXPECT_EQ(LogTexts(ReadFile(StatusLogPath)), (std::vector<std::string>{error, note, note}));
    EXPECT_EQ(ui.shown.size(), 1u); // the error asked; the notes did not
}

// A failed start that reports the same few failures every second for ten minutes: the
// log keeps the first cause at its head and every report is accounted for.
TEST_F(ReportFolding, AFloodKeepsTheFirstCauseAndEveryCount) {
    const std::vector<std::string> failures = {
        "OnStart3_GetSensorSetup, Line: 0, Error: 3343-Unrecognized database format",
        "Sensors_Input, Line: 0, Error: 53-File not found: pvlink.so",
        "Shift_Outputs, Line: 0, Error: 53-File not found: pvlink.so",
    };
    // Over seconds 1 to 599 every failure is reported once per second. failures[0] was also
    // reported at second 0, so it totals 600 and the others 599.
    constexpr int kSeconds = 600;
    {
        StatusLogReporter reporter;
        reporter.Report(failures[0]);
        for (int t = 1; t < kSeconds; ++t) {
            clock.AdvanceSeconds(1);
            for (const std::string& f : failures)
                reporter.Report(f);
            reporter.Flush(false);
        }
    }
    const std::vector<std::string> lines = LogTexts(ReadFile(StatusLogPath));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), failures[0]);
    // Two lines a minute per failure: its first occurrence and the count of the rest.
    EXPECT_LE(lines.size(), failures.size() * 2 * (kSeconds / 60 + 1));
    for (const std::string& f : failures) {
        long total = 0;
        for (const std::string& line : lines) {
            if (line == f) ++total;
            // f.size() + 10 lands on the blank before the number, since " (repeated " is 11
            // characters. stol skips that blank and stops at " times)".
            if (line.rfind(f + " (repeated ", 0) == 0) total += std::stol(line.substr(f.size() + 10));
        }
        EXPECT_EQ(total, f == failures[0] ? kSeconds : kSeconds - 1) << f;
    }
}

} // namespace
} // namespace velmora
