#include "app/startup.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/audit.h"
#include "app/password.h"
#include "app/shift_events.h"
#include "db/config_db.h"
#include "db/limits_db.h"
#include "engine/alarms.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/taglib.h"
#include "engine/ui_seam.h"
#include "host/clstess.h"
#include "host/host_app.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/clsapi.h"
#include "support/paths.h"
#include "support/utils.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoad = "frmMain.Load";
// The scan cycle waits this long after start-up before its first timed scan.
constexpr int64_t kStartDelaySeconds = 15;

std::unique_ptr<clsTess> g_host;
std::unique_ptr<AppRegistration> g_registration;
std::unique_ptr<FolderLock> g_siteLock;
// The program folder's lock file, held while the program runs.
constexpr const char* kSiteLockFile = "VelmoraII.lock";

// Until the program's own files are settled, a failing step is passed over unreported.
template <class F> void Quietly(F&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

std::string StartupErrorText(int16_t position, const VbError& e) {
    return std::string(kProgramTitle) + " has encounted a startup error" + NL(1) +
           "in OnStart1_CheckFiles at position " + std::to_string(position) + NL(2) + "Error " +
           std::to_string(e.Number()) + ", " + e.Description() + NL(2) + "The program will be terminated!.";
}

} // namespace

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

MainWindowOps::Point MainWindowPosition(MainWindowOps::Extent screen, MainWindowOps::Extent window) {
    return {(screen.width - window.width) / 2, (screen.height - window.height) / 4};
}

clsTess* HostObject() {
    return g_host.get();
}

void ReleaseProgramObjects() {
    g_host.reset();
    g_registration.reset();
    g_siteLock.reset();
}

void FrmMain_Load(MainWindowOps& window, const std::string& commandLine) {
    Quietly([&] {
        const std::string line = LowerAscii(commandLine);
        // Plain substring tests: "/error" counts as "/e" and "/report" as "/r".
        ShowErrorMessages = line.find("/e") != std::string::npos ? 1 : 0;
        ReportOnlyMode = line.find("/r") != std::string::npos;
    });
    Quietly([&] {
        g_host.reset();
        g_host = std::make_unique<clsTess>();
        g_host->LoadTess();
    });
    Quietly([&] { window.ProcessPendingEvents(); });
    Quietly([&] { LastScanTime = SecondsToDate(DateToSeconds(Now()) + kStartDelaySeconds); });
    bool goOn = true;
    Quietly([&] { goOn = OnStart1_CheckFiles(window); });
    // The main window has been asked to close, and before the settings are loaded nothing
    // can refuse that: the program is ending.
    if (!goOn) return;
    Quietly([&] { CheckStoreDirectory(); });
    // Written by the first tick, with whatever else the start notes.
    Step(kLoad, [] { NoteProgramStart(); });

    Step(kLoad, [] { CheckTableGeneralInformation(); });
    Step(kLoad, [] { CheckTableShiftSetup(); });
    Step(kLoad, [] { OnStart2_GetGenSetup(); });
    Step(kLoad, [] { OnStart3_GetSensorSetup(); });
    Step(kLoad, [] { CheckTableSensorLimits(); });
    Step(kLoad, [] { LoadSensorLimits(); });

    if (ReportOnlyMode) {
        Step(kLoad, [&] { window.Hide(); });
        Step(kLoad, [&] { window.EnableTimer(); });
        Step(kLoad, [&] { window.OpenReportWindow(Now()); });
        return;
    }

    Step(kLoad, [] { Tags().ReadInputModule(); });
    // Shelvings and sensors out of service outlast a restart; a shelving whose time ran
    // out meanwhile ends now.
    Step(kLoad, [] { RestoreAlarmHolds(); });
    Step(kLoad, [&] { window.ResetSensorList(); });
    Step(kLoad, [&] {
        const MainWindowOps::Point at = MainWindowPosition(window.ScreenSize(), window.WindowSize());
        window.Move(at.left, at.top);
    });
    Step(kLoad, [] { SetPassword(); });
    Step(kLoad, [&] { window.Show(); });
    Step(kLoad, [&] { window.EnableTimer(); });
    Step(kLoad, [&] { window.SetMainForm(); });
    Step(kLoad, [] { DisplayOut().UpdateSensorFrame(); });
    Step(kLoad, [] { Sensors_Input(); });
    // Reports the previous run owed are made after the first check, which tells an
    // occurrence that is over from one this start has taken up again.
    std::vector<OwedReport> owed;
    Step(kLoad, [&] { owed = BeginReportLedger(); });
    Step(kLoad, [] { CheckShiftRun(); });
    Step(kLoad, [&] { MakeLateReports(owed); });
    // The first refresh above ran before any reading and before the shifts were known;
    // without this one the panel would say "No Shifts setup." until the first timed scan.
    Step(kLoad, [] { DisplayOut().UpdateSensorFrame(); });
}

bool OnStart1_CheckFiles(MainWindowOps& window) {
    int16_t position = 0;
    try {
        position = 1;
        // Every operator of the station's group starts the installed program on the one
        // shared data folder: what one creates there, the next must be able to write.
        if (SharedDataFolder()) ShareNewFilesWithGroup();
        // The registration finds a copy of this user's; the folder lock any copy on
        // this site, whatever its user or runtime folder.
        g_siteLock.reset();
        auto siteLock = std::make_unique<FolderLock>(ProgramFolder(), kSiteLockFile);
        if (clsAPI::AppRun(kProgramClass, "") || !siteLock->Held()) {
            position = 2;
            const std::string text = "VelmoraII.exe is already running!";
            position = 3;
            Ui().MessageBox(text, kProgramTitle, MsgButtons::OK, MsgIcon::None);
            position = 4;
            StartupFailed = true;
            Ui().RequestClose();
            return false;
        }
        // From here on a later start sees this one running.
        g_registration = std::make_unique<AppRegistration>(kProgramClass, "");
        g_siteLock = std::move(siteLock);

        position = 20;
        const std::string folder = ProgramFolder();
        position = 21;
        if (const std::string picture = FindFileAnyCase(folder, "velmoraii.jpg"); !picture.empty()) {
            position = 22;
            window.SetLogoPicture(picture);
        }

        position = 30; // 30 to 32: the paths of the program's own files
        SetProgramPaths();
        position = 33;
        AddFileToBackupLog(ConfigDbPath);

        position = 40;
        const std::string iconName = "VelmoraII.ico";
        position = 41;
        if (const std::string icon = FindFileAnyCase(folder, iconName); !icon.empty()) {
            position = 42;
            window.SetIcon(icon);
        }

        position = 50;
        return LoadTagLibrary(g_host.get());
    } catch (...) {
        const VbError e = CurrentError();
        StartupFailed = true;
        Ui().MessageBox(StartupErrorText(position, e), kProgramTitle, MsgButtons::OK, MsgIcon::None);
        Ui().RequestClose();
        return false;
    }
}

void CheckStoreDirectory() {
    Step("CheckStoreDirectory", [] {
        const fs::path folder = ProgramFolder() + "/Velmora";
        std::error_code ec;
        // Anything by that name, folder or not, counts as present.
        if (fs::exists(fs::symlink_status(folder, ec))) return;
        if (!fs::create_directory(folder, ec) && ec)
            throw VbError(ec == std::errc::no_such_file_or_directory ? kErrPathNotFound : kErrPathFileAccess);
    });
}

} // namespace velmora
