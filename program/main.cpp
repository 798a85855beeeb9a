// Velmoraii: the main window is the program's first window and its load runs the whole
// start-up; from then on its one-second timer drives everything, and every way of ending
// goes through its close decision.
#include <QApplication>

#include "app/shift_events.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "support/reporter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/main/main_window_ops.h"

int main(int argc, char** argv) {
    using namespace velmora;
    QApplication app(argc, argv);

    StatusLogReporter reporter;
    const auto reporting = Seam<ErrorReporter>::Install(&reporter);
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);

    ui::FrmMain frmMain;
    ui::MainWindowSeams seams(frmMain);
    ui::BindShutDown(frmMain);
    ui::FrmMainOps window(frmMain);

    FrmMain_Load(window, CommandLineOf(argc, argv));

    // Report-only mode shows the report window alone, and there is no report window yet:
    // a hidden main window with nothing to show would run on unseen for ever.
    if (ReportOnlyMode) EndProgram();

    const int status = QApplication::exec();
    ReleaseProgramObjects();
    return status;
}
