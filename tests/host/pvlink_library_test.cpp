/*
 * Tests PvLink, the wrapper over the host's pvlink.so. When the file is missing or will not load,
 * every call throws a VbError whose number and description match the case. With a library that
 * lacks one function, only that call fails, and the others pass their arguments through. Inside
 * Step, such a failure is reported and does not stop the procedure. LibraryPath joins a folder and
 * the file name with a single separator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/pvlink_library.h"
#include "runtime/errors.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

// Every call of the seam, so each failure path is checked for all seven functions.
std::vector<std::pair<const char*, std::function<void(PvLink&)>>> AllCalls() {
    // Each entry calls one method with throwaway arguments; only whether and how it throws is
    // looked at.
    return {
        {"GetTagReading", [](PvLink& l) { l.GetTagReading(0); }},
        {"TryGetTagReading",
         [](PvLink& l) {
             float v = 0;
             l.TryGetTagReading(0, v);
         }},
        {"SetTagReading", [](PvLink& l) { l.SetTagReading(0, 1.0f); }},
        {"SetTagOutputValue", [](PvLink& l) { l.SetTagOutputValue(0, 1.0f, 0, 0); }},
        {"ReadInputModule", [](PvLink& l) { l.ReadInputModule(); }},
        {"IsAutoloaderRunning", [](PvLink& l) { l.IsAutoloaderRunning(); }},
        {"DisplayTagNumberDlg", [](PvLink& l) { l.DisplayTagNumberDlg(0, 0, 1, "Tag"); }},
        {"GetTagName",
         [](PvLink& l) {
             char b[20];
             l.GetTagName(0, 0, b, sizeof b);
         }},
    };
}

// A call that returns counts as a failure; any exception other than VbError escapes the catch and
// fails the test.
void ExpectEveryCallFails(PvLink& lib, int32_t number, const std::string& description) {
    for (auto& [name, call] : AllCalls()) {
        try {
            call(lib);
            ADD_FAILURE() << name << " did not fail";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), number) << name;
            EXPECT_EQ(e.Description(), description) << name;
        }
    }
}

TEST(PvLink, MissingLibraryIsFileNotFoundWithThePath) {
    const std::string path = "/nonexistent-velmora-host/pvlink.so";
    PvLink lib(path);
    EXPECT_FALSE(lib.Loaded());
    // The description includes the path that was tried.
    ExpectEveryCallFails(lib, 53, "File not found: " + path);
}

TEST(PvLink, FileThatIsNoLibraryIsALoadError) {
    // mkdtemp replaces the XXXXXX in place, so dir names the new folder afterwards.
    char dir[] = "/tmp/velmora-pvlink-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/pvlink.so";
    std::ofstream(path) << "not a library\n";
    {
        PvLink lib(path);
        EXPECT_FALSE(lib.Loaded());
        ExpectEveryCallFails(lib, 48, "Error in loading DLL");
    }
    std::filesystem::remove_all(dir);
}

TEST(PvLink, MissingFunctionFailsAloneAndTheOthersPassTheirArguments) {
    PvLink lib(VELMORA_BUILD_DIR "/tests/partial-host/pvlink.so");
    ASSERT_TRUE(lib.Loaded()) << "build the pvlink_partial target";
    // The fixture answers from its arguments, so a swapped or dropped argument shows.
    EXPECT_EQ(lib.GetTagReading(16), 16.5f);
    // A library without the reading's status still gives readings: each one counts.
    float value = 0;
    EXPECT_TRUE(lib.TryGetTagReading(16, value));
    EXPECT_EQ(value, 16.5f);
    // 3 + 4.0 = 7; the next line adds 100 + 20 + 3 + 4 = 127.
    EXPECT_EQ(lib.SetTagReading(3, 4.0f), 7);
    EXPECT_EQ(lib.SetTagOutputValue(100, 20.0f, 3, 4), 127);
    EXPECT_EQ(lib.ReadInputModule(), 7);
    EXPECT_EQ(lib.IsAutoloaderRunning(), 1);
    EXPECT_EQ(lib.DisplayTagNumberDlg(0, 1, 17, "Output Tag"), 10017);

    char buffer[20];
    // The missing GetTagName throws 453 on its own, while the calls above kept working.
    try {
        lib.GetTagName(0, 0, buffer, sizeof buffer);
        ADD_FAILURE() << "GetTagName did not fail";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 453);
        EXPECT_EQ(e.Description(), "Specified DLL function not found");
    }

    // Inside a procedure the failure is reported and the procedure goes on.
    test::RecordingReporter reporter;
    // Step catches the VbError, returns false and reports "procedure, Line: 0, Error:
    // number-description" through the recording reporter.
    EXPECT_FALSE(Step("frmSetup.UpdateTagCaption", [&] { lib.GetTagName(0, 0, buffer, sizeof buffer); }));
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0],
              "frmSetup.UpdateTagCaption, Line: 0, Error: 453-Specified DLL function not found");
}

TEST(PvLink, LibraryPathHasOneSeparator) {
    // One trailing separator or several, the result has exactly one "/" before the file name.
    EXPECT_EQ(PvLink::LibraryPath("/opt/tess"), "/opt/tess/pvlink.so");
    EXPECT_EQ(PvLink::LibraryPath("/opt/tess//"), "/opt/tess/pvlink.so");
}

} // namespace
} // namespace velmora
