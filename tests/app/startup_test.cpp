/*
 * Tests the main window's start-up sequence, FrmMain_Load, against a recording window, a fake host
 * folder with its library and a fixed clock. The tests check the order of window calls and the
 * files and globals a load leaves. They also cover command-line switches, report-only mode,
 * refusing a second instance by registration or folder lock, a missing host library, failures
 * while checking the picture files, and reported but survivable later failures. Every load is
 * followed by ReleaseProgramObjects, in a loop or in the fixture's destructor, so the next load is
 * not taken for a second copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/password.h"
#include "app/startup.h"
#include "db/config_db.h"
#include "engine/display.h"
#include "engine/records.h"
#include "host/clstess.h"
#include "runtime/oledate.h"
#include "support/clsapi.h"
#include "support/paths.h"
#include "support/utils.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/host_fakes.h"
#include "tests/host/clstess_fixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// The main window as the start-up sequence sees it: every call is written down.
class RecordingWindow final : public MainWindowOps {
  public:
    // Each override appends its name and argument to calls, so a test can compare the whole
    // sequence in order.
    void ProcessPendingEvents() override { calls.push_back("ProcessPendingEvents"); }
    void SetLogoPicture(const std::string& path) override {
        calls.push_back("SetLogoPicture " + path);
        // With badPictures set, loading a picture or icon fails with error 481 as a damaged file
        // would.
        if (badPictures) throw VbError(481, "Invalid picture");
    }
    void SetIcon(const std::string& path) override {
        calls.push_back("SetIcon " + path);
        if (badPictures) throw VbError(481, "Invalid picture");
    }
    // The screen and window sizes are fixed, so the window's position in the calls is a fixed
    // "Move 560,120".
    Extent ScreenSize() override { return {1920, 1080}; }
    Extent WindowSize() override { return {800, 600}; }
    void Move(int left, int top) override {
        calls.push_back("Move " + std::to_string(left) + "," + std::to_string(top));
    }
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    void EnableTimer() override { calls.push_back("EnableTimer"); }
    void ResetSensorList() override { calls.push_back("ResetSensorList"); }
    void SetMainForm() override { calls.push_back("SetMainForm"); }
    void OpenReportWindow(double reportDate) override {
        calls.push_back("OpenReportWindow " + FormatDate(reportDate, "dd/mm/yyyy hh:mm:ss"));
    }

    std::vector<std::string> calls;
    bool badPictures = false;
};

class Startup : public test::HostSite {
  protected:
    Startup() {
        // A host folder with an ini pointing to it and a pvlink.so file present, so the library
        // check passes unless a test rewrites the ini.
        WriteWinIniForHost();
        WriteFile(host + "/pvlink.so", "the host's library\n");
    }
    // Lets go of the registration, folder lock and host object, so the next test's load is not a
    // second instance.
    ~Startup() override { ReleaseProgramObjects(); }

    // The sequence stopped before the configuration: nothing of the program's files was made.
    void ExpectStoppedBeforeTheSettings() {
        // No configuration database, no store folder, no reading of inputs, and no window call
        // after the first event pump.
        EXPECT_FALSE(fs::exists(program + "/VelmoraII.mdb"));
        EXPECT_FALSE(fs::exists(program + "/Velmora"));
        EXPECT_EQ(tags.readInputModuleCalls, 0);
        EXPECT_EQ(window.calls, std::vector<std::string>{"ProcessPendingEvents"});
    }

    // 14:07:09, so the first scan is due at 14:07:24, fifteen seconds later.
    test::FakeClock clock{MakeDate(2004, 3, 5, 14, 7, 9)};
    test::FakeTags tags;
    test::FakeTagLibraryFactory factory{tags}; // the host object loads the test's FakeTags
    test::ScriptedUi ui;
    test::RecordingReporter reporter;
    test::CountingDisplay display;
    RecordingWindow window;
};

TEST_F(Startup, FreshFolderStartsTheOperatorDisplayWithDefaults) {
    WriteFile(program + "/VELMORAII.JPG", "picture");
    WriteFile(program + "/velmoraii.ico", "icon");
    FrmMain_Load(window, "");

    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "ProcessPendingEvents", "SetLogoPicture " + program + "/VELMORAII.JPG",
                                "SetIcon " + program + "/velmoraii.ico", "ResetSensorList", "Move 560,120",
                                "Show", "EnableTimer", "SetMainForm"}));
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts[0];
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ui.closeRequests, 0);
    EXPECT_EQ(ShowErrorMessages, 0);
    EXPECT_FALSE(ReportOnlyMode);
    EXPECT_EQ(DateToSeconds(LastScanTime), DateToSeconds(MakeDate(2004, 3, 5, 14, 7, 24)));

    // The files of a new installation.
    EXPECT_EQ(ConfigDbPath, program + "/VelmoraII.mdb");
    EXPECT_EQ(StatusLogPath, program + "/VelmoraII.log");
    EXPECT_EQ(VersionFilePath, program + "/VelmoraII.ver");
    EXPECT_TRUE(fs::is_regular_file(ConfigDbPath));
    EXPECT_TRUE(fs::is_directory(program + "/Velmora"));
    // The host folder's backup list gets the configuration path ended by CRLF.
    EXPECT_EQ(ReadFile(host + "/vbbackup.txt"), ConfigDbPath + "\r\n");

    // Default settings: no sensors; the first reading and the detail panel (before the
    // first reading and again after the first shift check) still ran.
    EXPECT_EQ(GeneralSetup.ScanRate, 5);
    EXPECT_EQ(MaxSensorNumber, 0);
    EXPECT_EQ(tags.readInputModuleCalls, 1);
    EXPECT_EQ(display.sensorFrameUpdates, 2);
    EXPECT_EQ(Display.MainCaption, "Velmoraii - XYZ Corporation");

    // This instance is now the running one; ending the program lets go of it and the host.
    ASSERT_NE(HostObject(), nullptr);
    // Holding the registration, this load is the copy that AppRun finds; after release nothing is
    // found.
    EXPECT_TRUE(clsAPI::AppRun(kProgramClass, ""));
    ReleaseProgramObjects();
    EXPECT_EQ(HostObject(), nullptr);
    EXPECT_FALSE(clsAPI::AppRun(kProgramClass, ""));
}

TEST_F(Startup, SwitchesAreFoundAnywhereInAnyCase) {
    struct Case {
        const char* line;
        int16_t showErrors;
        bool reportOnly;
    };
    // Slashed switches count in any case and at any position, full word or first letter; "-x" and
    // bare letters are ignored. Each pass's load is released before the next.
    for (const Case c : {Case{"/R /E", 1, true}, Case{"/error", 1, false}, Case{"-x /Report", 0, true},
                         Case{"e r", 0, false}}) {
        window.calls.clear();
        FrmMain_Load(window, c.line);
        EXPECT_EQ(ShowErrorMessages, c.showErrors) << c.line;
        EXPECT_EQ(ReportOnlyMode, c.reportOnly) << c.line;
        const bool shown = std::find(window.calls.begin(), window.calls.end(), "Show") != window.calls.end();
        // The window is shown exactly when report-only mode is off.
        EXPECT_EQ(shown, !c.reportOnly) << c.line;
        ReleaseProgramObjects();
    }
}

TEST_F(Startup, ReportOnlyOpensTodaysReportAloneAndReadsNothing) {
    FrmMain_Load(window, "/r");
    // In report-only mode the window is hidden and the report window opens at the clock's time.
    // The configuration database is still created, but no input is read or written.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"ProcessPendingEvents", "Hide", "EnableTimer",
                                                      "OpenReportWindow 05/03/2004 14:07:09"}));
    EXPECT_EQ(tags.readInputModuleCalls, 0);
    EXPECT_TRUE(tags.inputWrites.empty());
    EXPECT_TRUE(tags.output.empty());
    EXPECT_EQ(display.sensorFrameUpdates, 0);
    EXPECT_TRUE(fs::is_regular_file(program + "/VelmoraII.mdb"));
}

TEST_F(Startup, SecondInstanceSaysSoAndEndsLeavingTheFirstAlone) {
    // The first copy seen by this user's registration, or only by the program folder's
    // lock (another user, or another runtime folder).
    for (const bool sameUser : {true, false}) {
        SCOPED_TRACE(sameUser ? "registered" : "folder lock only");
        ui.shown.clear();
        ui.closeRequests = 0;
        window.calls.clear();
        // Held by the test itself and freed when the pass ends, so the next pass and the final
        // load start without it.
        std::unique_ptr<AppRegistration> registration;
        std::unique_ptr<FolderLock> siteLock;
        if (sameUser) {
            registration = std::make_unique<AppRegistration>(kProgramClass, "");
            ASSERT_TRUE(registration->Held());
        } else {
            siteLock = std::make_unique<FolderLock>(program, "VelmoraII.lock");
            ASSERT_TRUE(siteLock->Held());
        }
        FrmMain_Load(window, "");

        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "VelmoraII.exe is already running!");
        EXPECT_EQ(ui.shown[0].title, "Velmoraii");
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.closeRequests, 1);
        ExpectStoppedBeforeTheSettings();
        EXPECT_FALSE(fs::exists(host + "/vbbackup.txt"));

        ReleaseProgramObjects();
        // After the refused copy is released, the test's own registration is still found; the
        // folder lock alone leaves none.
        EXPECT_EQ(clsAPI::AppRun(kProgramClass, ""), sameUser);
        if (siteLock) {
            EXPECT_FALSE(FolderLock(program, "VelmoraII.lock").Held()); // the first still holds it
        }
    }
    // A running copy keeps the folder for itself until it ends.
    FrmMain_Load(window, "");
    EXPECT_FALSE(FolderLock(program, "VelmoraII.lock").Held());
    ReleaseProgramObjects();
    EXPECT_TRUE(FolderLock(program, "VelmoraII.lock").Held());
}

TEST_F(Startup, MissingHostLibraryWarnsAndEnds) {
    struct Case {
        std::string ini, shownPath;
    };
    // An ini with no directory shows "None"; one naming the program folder shows the library path,
    // which does not exist there.
    for (const Case& c : {Case{"", "None"}, Case{"directory=" + program + "\n", program + "/pvlink.so"}}) {
        WriteWinIni(c.ini);
        ui.shown.clear();
        ui.closeRequests = 0;
        window.calls.clear();
        FrmMain_Load(window, "");

        ASSERT_EQ(ui.shown.size(), 1u) << c.ini;
        EXPECT_NE(ui.shown[0].text.find("\r\n" + c.shownPath + "\r\ncould not be found."), std::string::npos)
            << ui.shown[0].text;
        EXPECT_EQ(ui.closeRequests, 1) << c.ini;
        ExpectStoppedBeforeTheSettings();
        ReleaseProgramObjects();
    }
}

TEST_F(Startup, FailureWhileCheckingTheFilesNamesItsPositionAndEnds) {
    struct Case {
        const char* file;
        int position;
    };
    for (const Case c : {Case{"velmoraii.jpg", 22}, Case{"VelmoraII.ico", 42}}) {
        // Both names are removed first, so only the one file of each case exists and fails; the
        // shown position tells which check it was.
        fs::remove(program + "/velmoraii.jpg");
        fs::remove(program + "/VelmoraII.ico");
        WriteFile(program + "/" + c.file, "no picture");
        window.badPictures = true;
        ui.shown.clear();
        ui.closeRequests = 0;
        FrmMain_Load(window, "");

        ASSERT_EQ(ui.shown.size(), 1u) << c.file;
        EXPECT_EQ(ui.shown[0].text,
                  "Velmoraii has encounted a startup error\r\nin OnStart1_CheckFiles at position " +
                      std::to_string(c.position) +
                      "\r\n\r\nError 481, Invalid picture\r\n\r\nThe program will be terminated!.");
        EXPECT_EQ(ui.shown[0].title, "Velmoraii");
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.closeRequests, 1);
        // The failure ends the sequence before the configuration database is made.
        EXPECT_FALSE(fs::exists(program + "/VelmoraII.mdb"));
        ReleaseProgramObjects();
    }
}

TEST_F(Startup, LaterFailuresAreReportedAndTheSequenceGoesOn) {
    // Every host call fails. The error is reported under frmMain.Load, yet the sequence still ends
    // with SetMainForm and both panel refreshes.
    tags.fail = true;
    FrmMain_Load(window, "");
    EXPECT_TRUE(reporter.Contains("frmMain.Load, Line: 0, Error: 453-Specified DLL function not found"));
    EXPECT_EQ(window.calls.back(), "SetMainForm");
    EXPECT_EQ(display.sensorFrameUpdates, 2);
}

// What the detail panel would show at each refresh: the selected shift, whether it
// runs, and the reading of sensor 1.
class PanelSnapshots final : public DisplaySeam {
  public:
    struct Shown {
        int16_t shift;
        int16_t running;
        float current;
    };
    void Changed() override {}
    // Takes the first configured shift among 1 to 4 whose panel is selected, or 0 if none. It
    // records that shift's Running flag and sensor 1's reading, with 0 for each missing part.
    void UpdateSensorFrame() override {
        int16_t s = 0;
        for (int16_t k = 1; k <= 4 && s == 0; ++k)
            if (Shifts[k].Configured == 1 && Display.pnlShift[k - 1].Selected) s = k;
        shown.push_back({s, s == 0 ? int16_t{0} : Shifts[s].Running, MaxSensorNumber >= 1 ? Sensors[1].Current : 0});
    }
    std::vector<Shown> shown;

  private:
    // Constructing the object installs it as the display seam, and the guard is held for the
    // object's lifetime.
    Seam<DisplaySeam>::Guard guard_ = Seam<DisplaySeam>::Install(this);
};

TEST_F(Startup, InsideARunningShiftTheFirstScreenShowsThatShiftsFigures) {
    // A site whose second shift runs at 14:07: shift 1 06:00-13:59, shift 2 14:00-21:59.
    FrmMain_Load(window, "");
    ReleaseProgramObjects();
    Shifts[1].Start = TimeSerial(6, 0, 0);
    Shifts[1].Stop = TimeSerial(13, 59, 0);
    Shifts[2].Start = TimeSerial(14, 0, 0);
    Shifts[2].Stop = TimeSerial(21, 59, 0);
    SaveGenSetup();
    MaxSensorNumber = 1;
    RedimSensors();
    Sensors[1].Name = "CO Pump";
    Sensors[1].Enabled = 1;
    Sensors[1].ValueTag = 1;
    SaveSensorSetup();
    ResetRecords();
    Display = DisplayModel{};
    tags.input[0] = 4.25f;
    ASSERT_TRUE(reporter.texts.empty()) << reporter.texts[0];

    PanelSnapshots panel;
    FrmMain_Load(window, "");
    ASSERT_FALSE(panel.shown.empty());
    // The last refresh of the start-up is what the operator sees until the first timed scan.
    const PanelSnapshots::Shown last = panel.shown.back();
    // At 14:07 shift 2 (14:00-21:59) is running, so the last refresh selects it and shows the
    // sensor's 4.25.
    EXPECT_EQ(last.shift, 2);
    EXPECT_EQ(last.running, 1);
    EXPECT_EQ(last.current, 4.25f);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts[0];
}

TEST_F(Startup, StoreFolderThatCannotBeMadeIsReported) {
    // A nested folder that does not exist: making the store folder fails and error 76 is reported
    // once.
    SetProgramFolder(program + "/missing/folder");
    CheckStoreDirectory();
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{"CheckStoreDirectory, Line: 0, Error: 76-Path not found"});

    SetProgramFolder(program);
    // A file named like the store folder is left in place and adds no report.
    WriteFile(program + "/Velmora", "a file in the way");
    CheckStoreDirectory();
    EXPECT_EQ(reporter.texts.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(program + "/Velmora"));
}

} // namespace
} // namespace velmora
