// The start-up check for the host's tag library and the host's backup list.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clstess.h"
#include "host/host_app.h"
#include "support/clsapi.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/host_fakes.h"
#include "tests/host/clstess_fixture.h"

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

// tags is made before factory, which keeps a reference to it and installs itself. Every library
// the host object loads therefore forwards to tags, and libraryPaths aliases the paths the factory
// was asked for.
class TagLibraryCheck : public test::HostSite {
  protected:
    test::FakeTags tags;
    test::FakeTagLibraryFactory factory{tags}; // the host object loads the test's FakeTags
    std::vector<std::string>& libraryPaths = factory.paths;
    test::ScriptedUi ui;
};

TEST_F(TagLibraryCheck, MissingLibraryWarnsWithThePathLookedForAndClosesTheProgram) {
    struct Case {
        std::string ini, shownPath, cause;
    };
    // Each case is a win.ini body, the path the warning shows and the cause it names. An empty or
    // absent key shows "None", and a trailing "//" stays in the cause but not in the path.
    const std::vector<Case> cases = {
        {"", "None", "not set"},
        {"directory=\n", "None", "not set"},
        {"directory=" + host + "\n", host + "/pvlink.so", "pvlink.so is not in " + host},
        {"directory=" + host + "//\n", host + "/pvlink.so", "pvlink.so is not in " + host + "//"},
        {"directory=" + host + "/gone\n", host + "/gone/pvlink.so", host + "/gone is not a folder"},
    };
    const std::string ini = WinIniPath();
    for (const Case& c : cases) {
        WriteWinIni(c.ini);
        // The recorders are cleared and a new clsTess is made on each pass, so a case sees only
        // its own warning and close request.
        ui.shown.clear();
        ui.closeRequests = 0;
        clsTess tess;
        EXPECT_FALSE(LoadTagLibrary(&tess)) << c.ini;
        ASSERT_EQ(ui.shown.size(), 1u) << c.ini;
        // The known text, and before its last line where the host folder is set and why
        // it led nowhere.
        EXPECT_EQ(ui.shown[0].text, "Warning\r\n\r\nEither Tessaro has not been installed\r\n"
                                    "or the Tessaro DLL support file\r\n" +
                                        c.shownPath + "\r\ncould not be found.\r\n\r\nwin.ini: " + ini +
                                        ", section [tesshost], key directory: " + c.cause +
                                        ".\r\nSet it to the host's folder (directory=<folder>) and start "
                                        "again.\r\n\r\nExiting Velmoraii")
            << c.ini;
        EXPECT_TRUE(StartupFailed);
        EXPECT_EQ(ui.shown[0].title, "Velmoraii");
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.closeRequests, 1) << c.ini;
        // The factory is never asked when no library is found.
        EXPECT_TRUE(libraryPaths.empty());
    }
}

TEST_F(TagLibraryCheck, LibraryIsFoundWhateverItsLetterCaseAndBecomesTheTagLibrary) {
    WriteWinIniForHost();
    InstallLibrary("PvLink.SO");
    // A directory whose name merely starts with the library's name must not match.
    std::filesystem::create_directory(host + "/pvlink.so.d"); // not a file, not a match
    clsTess tess;
    EXPECT_TRUE(LoadTagLibrary(&tess));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ui.closeRequests, 0);
    // The path given to the factory keeps the case found on disk, and Tags() then returns the
    // library tess installed.
    EXPECT_EQ(libraryPaths, std::vector<std::string>{host + "/PvLink.SO"});
    EXPECT_EQ(&Tags(), tess.InstalledTagLibrary());
}

TEST_F(TagLibraryCheck, FolderEntryNamedLikeTheLibraryIsNotTheLibrary) {
    WriteWinIniForHost();
    // Even a directory with the exact name is not taken.
    std::filesystem::create_directory(host + "/pvlink.so");
    clsTess tess;
    EXPECT_FALSE(LoadTagLibrary(&tess));
    EXPECT_EQ(ui.closeRequests, 1);
}

class BackupList : public test::HostSite {
  protected:
    std::string List() const { return host + "/vbbackup.txt"; }
    test::RecordingReporter reporter;
};

TEST_F(BackupList, PathIsAppendedAsGivenUnlessALineHoldsItInAnyCase) {
    WriteWinIni("directory=" + host + "\n");
    struct Case {
        std::optional<std::string> before; // nullopt: no list yet
        std::string after;
    };
    // Matching ignores case and may fall anywhere in a line. An appended path keeps its case and
    // ends in "\r\n", and a last line without one gets one first.
    const std::vector<Case> cases = {
        // a new list names the real file, letter case kept
        {std::nullopt, "/Apps/VelmoraII.mdb\r\n"},
        // already listed: lower-cased by an earlier version, in another case, inside a longer line
        {"/data/x.mdb\r\n/apps/velmoraii.mdb\r\n", "/data/x.mdb\r\n/apps/velmoraii.mdb\r\n"},
        {"/data/x.mdb\r\n/APPS/velmoraii.MDB\r\n", "/data/x.mdb\r\n/APPS/velmoraii.MDB\r\n"},
        {"copy /apps/velmoraii.mdb /backup\r\n", "copy /apps/velmoraii.mdb /backup\r\n"},
        // not listed
        {"/data/x.mdb\r\n", "/data/x.mdb\r\n/Apps/VelmoraII.mdb\r\n"},
        {"", "/Apps/VelmoraII.mdb\r\n"},
        {"/data/x.mdb", "/data/x.mdb\r\n/Apps/VelmoraII.mdb\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts with no list, then writes the one given.
        std::filesystem::remove(List());
        if (c.before) WriteFile(List(), *c.before);
        AddFileToBackupLog("/Apps/VelmoraII.mdb");
        EXPECT_EQ(ReadFile(List()), c.after) << c.before.value_or("(no list)");
    }
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(BackupList, ListThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
    // This folder does not exist, so the list cannot be written. The error is reported in the form
    // shown and the call still returns.
    WriteWinIni("directory=" + host + "/gone\n");
    AddFileToBackupLog("/apps/velmoraii.mdb");
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{"mdlGeneral.AddFileToBackupLog, Line: 0, Error: 76-Path not found"});
}

} // namespace
} // namespace velmora
