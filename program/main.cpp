// Velmoraii: the main window is the program's first window and its load runs the whole
// start-up; from then on its one-second timer drives everything, and every way of ending
// goes through its close decision.
#include <QApplication>

#include "app/shift_events.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "support/reporter.h"
#include "ui/about/frm_about.h"
#include "ui/about/frm_version.h"
#include "ui/help.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/main/main_window_ops.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
    using namespace velmora;
    QApplication app(argc, argv);
    // Every window carries the program's icon; start-up may put VelmoraII.ico in its place.
    QApplication::setWindowIcon(ui::BuiltInIcon());

    StatusLogReporter reporter;
    const auto reporting = Seam<ErrorReporter>::Install(&reporter);
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);

    ui::FrmMain frmMain;
    ui::MainWindowSeams seams(frmMain);
    ui::BindShutDown(frmMain);
    ui::FrmMainOps window(frmMain);
    frmMain.SetLogo(ui::BuiltInLogo()); // until start-up finds a velmoraii.jpg

    ui::MainWindowHooks& hooks = frmMain.Hooks();
    hooks.help = [] { ui::OpenHelp(); };
    hooks.about = [&frmMain] {
        ui::FrmAbout about(frmMain.windowIcon(), ui::FrmAbout::ProgramFile(), &frmMain);
        about.exec();
    };
    hooks.upgradeInformation = [&frmMain] {
        ui::FrmVersion version(frmMain.windowIcon(), VersionFilePath, &frmMain);
        version.exec();
    };

    FrmMain_Load(window, CommandLineOf(argc, argv));
    // The icon start-up settled on (VelmoraII.ico or the built-in one) for every later window.
    QApplication::setWindowIcon(frmMain.windowIcon());

    // Report-only mode shows the report window alone, and there is no report window yet:
    // a hidden main window with nothing to show would run on unseen for ever.
    if (ReportOnlyMode) EndProgram();

    const int status = QApplication::exec();
    ReleaseProgramObjects();
    return status;
}
