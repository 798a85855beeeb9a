#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/logs.h"
#include "support/paths.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/support/scratch.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::FakeClock;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

const char* const kReport = "frmMain.Load, Line: 0, Error: 13-Type mismatch";
const std::string kLine = "09/12/26 17:27:24 - frmMain.Load, Line: 0, Error: 13-Type mismatch\r\n";

// Which log, how big it is and which backups exist before one more line is written;
// what every backup file holds afterwards ("log" = the old log, "bN" = old backup N,
// "" = no such file).
struct RotationCase {
    const char* name;
    bool statusLog; // else the class error log
    uintmax_t logSize;
    std::set<int> existing;
    bool rotates;
    std::vector<std::string> after;
};

std::string BackupContent(int n) {
    return "backup " + std::to_string(n) + "\r\n";
}

// Test names instead of byte dumps in the listing.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class LogRotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(LogRotationTest, ShiftsBackupsOnlyWhenStrictlyOverTheLimit) {
    const RotationCase& c = GetParam();
    test::ProgramStateReset state;
    ScratchDir dir;
    FakeClock clock(MakeDate(2026, 12, 9, 17, 27, 24));
    const std::string log = dir / (c.statusLog ? "VelmoraII.log" : "velmoraii.err");
    const std::vector<std::string> backups =
        c.statusLog
            ? std::vector<std::string>{dir / "VelmoraII.@01", dir / "VelmoraII.@02", dir / "VelmoraII.@03",
                                       dir / "VelmoraII.@04"}
            : std::vector<std::string>{dir / "velmoraii.er1", dir / "velmoraii.er2", dir / "velmoraii.er3"};
    const std::string oldLog = "first line\r\n" + std::string(c.logSize - 12, 'x');
    WriteFile(log, oldLog);
    for (int n : c.existing)
        WriteFile(backups[n - 1], BackupContent(n));

    if (c.statusLog) {
        StatusLogPath = log;
        WriteStatusLog(kReport);
    } else {
        clsLog().Log(log, kReport);
    }

    EXPECT_EQ(ReadFile(log), c.rotates ? kLine : oldLog + kLine);
    std::set<std::string> expectedFiles{log};
    for (size_t i = 0; i < backups.size(); ++i) {
        const std::string& want = c.after[i];
        SCOPED_TRACE(backups[i]);
        if (want.empty()) {
            EXPECT_FALSE(fs::exists(backups[i]));
            continue;
        }
        expectedFiles.insert(backups[i]);
        const std::string expected = want == "log" ? oldLog : BackupContent(want[1] - '0');
        EXPECT_EQ(ReadFile(backups[i]), expected);
    }
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files.insert(e.path().string());
    EXPECT_EQ(files, expectedFiles); // no fifth status backup, no fourth class backup
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LogRotationTest,
    ::testing::Values(
        RotationCase{"StatusAtLimitAppends", true, 1'200'000, {1, 2, 3, 4}, false, {"b1", "b2", "b3", "b4"}},
        RotationCase{
            "StatusOverLimitRotates", true, 1'200'001, {1, 2, 3, 4}, true, {"log", "b1", "b2", "b3"}},
        // A missing backup copies nothing: the backup above it keeps what it had.
        RotationCase{"StatusGapKeepsOlder", true, 1'200'001, {1, 3}, true, {"log", "b1", "b3", "b3"}},
        RotationCase{"StatusFirstRotation", true, 1'200'001, {}, true, {"log", "", "", ""}},
        RotationCase{"ClassPastStatusLimitAppends", false, 1'400'000, {1, 2, 3}, false, {"b1", "b2", "b3"}},
        RotationCase{"ClassOverLimitRotates", false, 1'400'001, {1, 2, 3}, true, {"log", "b1", "b2"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StatusLog, WritesOneStampedLinePerCallCreatingTheFileWhenMissing) {
    test::ProgramStateReset state;
    ScratchDir dir;
    FakeClock clock(MakeDate(2004, 3, 5, 7, 0, 9));
    StatusLogPath = dir / "VelmoraII.log";
    WriteStatusLog("first");
    clock.Set(2026, 12, 9, 17, 27, 24);
    WriteStatusLog(kReport);
    EXPECT_EQ(ReadFile(StatusLogPath), "05/03/04 07:00:09 - first\r\n" + kLine);
}

TEST(StatusLog, UnwritableLogFallsBackToStandardError) {
    test::ProgramStateReset state;
    ScratchDir dir;
    FakeClock clock;
    fs::create_directory(dir / "folder.log");
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", dir / "no such folder/VelmoraII.log"},
        // A folder where the log should be: over no size limit, nothing to open for writing.
        {"folder in the way", dir / "folder.log"},
        // Opens, but nothing can be written: a full disk.
        {"full disk", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusLogPath = c.path;
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(WriteStatusLog(kReport));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("VelmoraII: ") + kReport + "\n");
    }
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.log"));

    // A log that takes the line says nothing on standard error.
    StatusLogPath = dir / "VelmoraII.log";
    testing::internal::CaptureStderr();
    WriteStatusLog(kReport);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ClassLog, ErrFileIsTheLowerCaseProgramNameInTheProgramFolder) {
    EXPECT_EQ(ErrFileFor("/opt/Velmora", "/usr/bin/VelmoraII"), "/opt/Velmora/velmoraii.err");
    EXPECT_EQ(ErrFileFor("/opt/Velmora", "/opt/Velmora/VelmoraII.Bin"), "/opt/Velmora/velmoraii.err");
    EXPECT_EQ(ErrFileFor("", "/VelmoraII"), "/velmoraii.err"); // program in the root folder
    test::ProgramStateReset state;
    ScratchDir dir;
    SetProgramFolder(dir.path());
    EXPECT_EQ(clsLog().ErrFile(), dir / "test_support.err");
}

// A failing class statement lands in the class error log as "class,routine,,N,text",
// and the routine carries on.
TEST(ClassLog, ClassStepLogsTheFailureAndGoesOn) {
    test::ProgramStateReset state;
    ScratchDir dir;
    SetProgramFolder(dir.path());
    FakeClock clock(MakeDate(2026, 12, 9, 17, 27, 24));

    bool after = false;
    EXPECT_FALSE(ClassStep("clsDir", "AddDirSep", [] { throw VbError(kErrInvalidCall); }));
    EXPECT_TRUE(ClassStep("clsDir", "AddDirSep", [&] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(ReadFile(dir / "test_support.err"),
              "09/12/26 17:27:24 - clsDir,AddDirSep,,5,Invalid procedure call or argument\r\n");
}

} // namespace
} // namespace velmora
