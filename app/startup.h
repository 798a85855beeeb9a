// The start-up sequence run by the main window's load: switches, the host object, the
// single-instance test, the program's files, the host's tag library, the store folder,
// the configuration, and then either the report window alone or the operator display
// with a first scan and a first shift check.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class clsTess;

// What only the main window can do. Sizes and positions are in the window system's own
// units; the sequence only does the arithmetic of the placement.
class MainWindowOps {
  public:
    struct Extent {
        int width = 0;
        int height = 0;
    };
    struct Point {
        int left = 0;
        int top = 0;
    };

    virtual ~MainWindowOps() = default;
    virtual void ProcessPendingEvents() = 0;
    // The optional pictures. A file that is no picture raises VbError(481, "Invalid picture").
    virtual void SetLogoPicture(const std::string& path) = 0; // imgVelmoraII
    virtual void SetIcon(const std::string& path) = 0;        // the main window's icon
    virtual Extent ScreenSize() = 0;
    virtual Extent WindowSize() = 0;
    virtual void Move(int left, int top) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void EnableTimer() = 0; // tmrGeneral
    virtual void ResetSensorList() = 0;
    virtual void SetMainForm() = 0;
    // Report-only mode: the report window with ReportDate := reportDate and SetReport(1), shown.
    virtual void OpenReportWindow(double reportDate) = 0;
};

// The registration name of a running instance of the program.
inline constexpr const char* kProgramClass = "VelmoraII";

// The command line as one text: the arguments after the program's name joined by blanks.
std::string CommandLineOf(int argc, const char* const* argv);

// The load handler of the main window. Returns when the sequence is done or has asked
// the main window to close; the window then ends the program (see EndProgram).
void FrmMain_Load(MainWindowOps& window, const std::string& commandLine);

// The single-instance test and the program's files (part of the load handler). False
// when the program has to end: the main window has been asked to close.
bool OnStart1_CheckFiles(MainWindowOps& window);

// Creates the folder of the monthly store files when it is missing.
void CheckStoreDirectory();

// The main window's placement: centred across, a quarter of the free height from the top.
MainWindowOps::Point MainWindowPosition(MainWindowOps::Extent screen, MainWindowOps::Extent window);

// The host object created by the load handler; nullptr before and after.
clsTess* HostObject();

// What ending the program releases: the host object (which frees the tag library) and
// the program's registration as a running instance.
void ReleaseProgramObjects();

} // namespace velmora
