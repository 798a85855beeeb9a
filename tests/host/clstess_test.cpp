/*
 * Tests clsTess, which reads the host and store folders from win.ini, loads the host's pvlink.so
 * through a tag-library factory, starts the pvwatch and harvex companions, refreshes the inputs
 * once, and puts the program's tag library back when it is released. The ClsTess fixture hands
 * clsTess a factory that records each library path it is asked for and puts the test's FakeTags
 * behind the loaded file. Tests then check the returned flag, the handle, what the process has
 * loaded, which companions started and with what arguments, and the line written to the class log.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/clstess.h"
#include "host/pvlink_library.h"
#include "support/clsapi.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/host_fakes.h"
#include "tests/host/clstess_fixture.h"

namespace velmora {
namespace {

using test::FakeTags;
using test::ForwardingTags;

// True while the library file is loaded in this process by anyone.
bool LibraryLoaded(const std::string& path) {
    // RTLD_NOLOAD never loads anything; it returns a handle only if the file is already mapped,
    // and the dlclose drops the reference that this call added, so the check leaves the load count
    // as it found it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

class ClsTess : public test::HostSite {
  protected:
    // Declared before factory because members are built in declaration order and the factory is
    // built with a reference to tags.
    FakeTags tags;
    // The host object puts the test's FakeTags behind the library it loads.
    test::FakeTagLibraryFactory factory{tags};
    // Aliases the factory's record, so an empty vector means clsTess never asked for a library.
    std::vector<std::string>& libraryPaths = factory.paths;
};

TEST_F(ClsTess, FoldersLoseTrailingSeparatorsAndTheStoreDefaultsToTheHost) {
    struct Case {
        std::string ini, dir, store;
    };
    // Each case traces one rule: "/opt/tess//" loses both separators; an empty storedirectory
    // falls back to directory; with no directory the dir is empty, so TessFile gives "" +
    // "/harvex" = "/harvex".
    const std::vector<Case> cases = {
        {"directory=/opt/tess//\n", "/opt/tess", "/opt/tess"},
        {"directory=/opt/tess\nstoredirectory=\n", "/opt/tess", "/opt/tess"},
        {"directory=/opt/tess/\nstoredirectory=/data/store/\n", "/opt/tess", "/data/store"},
        {"storedirectory=/data/store\n", "", "/data/store"},
    };
    for (const Case& c : cases) {
        // win.ini is rewritten before each clsTess is built.
        WriteWinIni(c.ini);
        clsTess tess;
        EXPECT_EQ(tess.TessDir(), c.dir) << c.ini;
        EXPECT_EQ(tess.TessStoreDir(), c.store) << c.ini;
        EXPECT_EQ(tess.TessFile("harvex"), c.dir + "/harvex") << c.ini;
    }
}

TEST_F(ClsTess, WithoutAHostFolderLoadFailsAndIsLogged) {
    WriteWinIni("storedirectory=/data/store\n");
    clsTess tess;
    EXPECT_FALSE(tess.LoadTess());
    EXPECT_EQ(tess.LibraryHandle(), 0);
    EXPECT_TRUE(libraryPaths.empty());
    // The log line carries the class, the method, the number 76 and the text, ending in CRLF.
    EXPECT_NE(ClassLog().find(" - clsTess,LoadTess,,76,Path not found\r\n"), std::string::npos) << ClassLog();
}

TEST_F(ClsTess, LoadStartsBothCompanionsAndRefreshesTheInputsThroughTheLoadedLibrary) {
    WriteWinIni("directory=" + host + "/\n");
    InstallLibrary();
    InstallCompanion("pvwatch");
    InstallCompanion("harvex");
    const std::string library = host + "/pvlink.so";
    {
        clsTess tess;
        ASSERT_TRUE(tess.LoadTess()) << ClassLog();
        EXPECT_NE(tess.LibraryHandle(), 0);
        EXPECT_TRUE(LibraryLoaded(library));
        // Exactly one request, for the host folder plus "/pvlink.so"; the trailing "/" written in
        // win.ini does not show up in it.
        EXPECT_EQ(libraryPaths, std::vector<std::string>{library});
        EXPECT_EQ(&Tags(), tess.InstalledTagLibrary());
        EXPECT_EQ(tags.readInputModuleCalls, 1);
        ASSERT_TRUE(Started("pvwatch"));
        ASSERT_TRUE(Started("harvex"));
        // Both run in the background, as the host starts them.
        EXPECT_EQ(StartArguments("pvwatch"), "-minimized\n");
        EXPECT_EQ(StartArguments("harvex"), "-minimized\n");

        // After UnloadTess the file is no longer mapped at all, which shows clsTess held the only
        // reference.
        tess.UnloadTess();
        EXPECT_EQ(tess.LibraryHandle(), 0);
        EXPECT_FALSE(LibraryLoaded(library));
    }
    // Released: the program's tag library is what it was before.
    EXPECT_EQ(&Tags(), &tags);
}

// Only pvwatch is installed, so harvex cannot be started; the load fails before the refresh, yet
// the library stays loaded and installed.
TEST_F(ClsTess, MissingDataCollectorFailsAfterTheMonitorStartedAndForgetsTheHandle) {
    WriteWinIniForHost();
    InstallLibrary();
    InstallCompanion("pvwatch");
    clsTess tess;
    EXPECT_FALSE(tess.LoadTess());
    EXPECT_TRUE(Started("pvwatch"));
    EXPECT_EQ(tags.readInputModuleCalls, 0);
    EXPECT_EQ(tess.LibraryHandle(), 0);
    // Forgotten, not freed: the tag functions still reach the host.
    EXPECT_TRUE(LibraryLoaded(host + "/pvlink.so"));
    EXPECT_EQ(&Tags(), tess.InstalledTagLibrary());
    EXPECT_NE(ClassLog().find(" - clsTess,LoadTess,,53,File not found\r\n"), std::string::npos) << ClassLog();
}

// A missing tag monitor makes the load fail only when it has to be started.
TEST_F(ClsTess, RunningTagMonitorIsNotStartedAgain) {
    // First half: neither the monitor companion nor a running monitor exists, so the load fails
    // before the refresh.
    WriteWinIniForHost();
    InstallLibrary();
    InstallCompanion("harvex");
    {
        clsTess tess;
        EXPECT_FALSE(tess.LoadTess());
        EXPECT_EQ(tags.readInputModuleCalls, 0);
    }
    // While this registration is held, a tag monitor counts as running, so LoadTess does not start
    // pvwatch and can succeed without it.
    AppRegistration monitor(clsTess::kMonitorClass, "Tag Monitor");
    ASSERT_TRUE(monitor.Held());
    clsTess tess;
    EXPECT_TRUE(tess.LoadTess()) << ClassLog();
    EXPECT_TRUE(Started("harvex"));
    EXPECT_EQ(tags.readInputModuleCalls, 1);
}

// First case: a file that is not a library is logged as 48; second case: no file at all is logged
// as 53.
TEST_F(ClsTess, LibraryThatIsMissingOrDoesNotLoadFailsBeforeAnythingStarts) {
    WriteWinIniForHost();
    InstallCompanion("pvwatch");
    InstallCompanion("harvex");
    struct Case {
        bool file;
        const char* logged;
    };
    // A missing library is "File not found", as the tag calls report it.
    for (const Case& c : {Case{true, "clsTess,LoadTess,,48,Error in loading DLL"},
                          Case{false, "clsTess,LoadTess,,53,File not found\r\n"}}) {
        // The log is cleared each round so the second case cannot match the first case's line.
        std::filesystem::remove(clsLog().ErrFile());
        std::filesystem::remove(host + "/pvlink.so");
        if (c.file) test::WriteFile(host + "/pvlink.so", "not a library\n");
        clsTess tess;
        EXPECT_FALSE(tess.LoadTess());
        // Neither failure reaches the factory.
        EXPECT_TRUE(libraryPaths.empty());
        EXPECT_EQ(tags.readInputModuleCalls, 0);
        EXPECT_NE(ClassLog().find(c.logged), std::string::npos) << ClassLog();
    }
}

TEST_F(ClsTess, RefreshFailureIsLoggedAndIgnored) {
    WriteWinIniForHost();
    InstallLibrary();
    InstallCompanion("pvwatch");
    InstallCompanion("harvex");
    // Makes the fake's refresh fail; LoadTess must still report success with a handle kept.
    tags.fail = true;
    clsTess tess;
    EXPECT_TRUE(tess.LoadTess());
    EXPECT_NE(tess.LibraryHandle(), 0);
    EXPECT_TRUE(Started("harvex"));
    EXPECT_NE(ClassLog().find("clsTess,UpdateTessData,,453,Specified DLL function not found"),
              std::string::npos)
        << ClassLog();
}

// Without a test factory the program's tag library is the host's own, over the loaded file.
using HostLibrary = test::HostSite;
// This fixture has no factory, so Tags() is the PvLink that clsTess built over the loaded file.
TEST_F(HostLibrary, LoadedHostLibraryBecomesTheProgramsTagLibrary) {
    WriteWinIniForHost();
    InstallLibrary();
    InstallCompanion("pvwatch");
    InstallCompanion("harvex");
    clsTess tess;
    ASSERT_TRUE(tess.LoadTess()) << ClassLog();
    auto* library = dynamic_cast<PvLink*>(&Tags());
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->Loaded());
    EXPECT_EQ(library->Path(), host + "/pvlink.so");
    // A call through the installed library goes into the loaded file without throwing.
    EXPECT_NO_THROW(Tags().IsAutoloaderRunning());
    EXPECT_TRUE(Started("pvwatch"));
    EXPECT_TRUE(Started("harvex"));
}

} // namespace
} // namespace velmora
