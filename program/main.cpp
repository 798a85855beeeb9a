// Velmoraii: the main window is the program's first window and its load runs the whole
// start-up; from then on its one-second timer drives everything, and every way of ending
// goes through its close decision.
#include <QApplication>
#include <clocale>

#include "app/shift_events.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "support/reporter.h"
#include "ui/about/frm_about.h"
#include "ui/about/frm_version.h"
#include "ui/access/password_menus.h"
#include "ui/alarms/frm_alarm_history.h"
#include "ui/help.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/main/main_window_ops.h"
#include "ui/pictures.h"
#include "ui/qt_ui.h"
#include "ui/report/report_window.h"
#include "ui/setup/frm_setup.h"
#include "ui/trend/trend_window.h"

int main(int argc, char** argv) {
    using namespace velmora;
    QApplication app(argc, argv);
    // The application object takes the desktop's locale for the C library too; numbers in
    // the configuration, the store and the texts are always read and written with a point.
    std::setlocale(LC_NUMERIC, "C");
    // Every window carries the program's icon; start-up may put VelmoraII.ico in its place.
    QApplication::setWindowIcon(ui::BuiltInIcon());

    StatusLogReporter reporter;
    const auto reporting = Seam<ErrorReporter>::Install(&reporter);
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);

    ui::FrmMain frmMain;
    ui::MainWindowSeams seams(frmMain);
    ui::QtUi::SetUnattended(!qEnvironmentVariableIsEmpty("VELMORA_UNATTENDED"));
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
    frmMain.Hooks().loadSetupForm = [&frmMain] { ui::LoadSetupForm(frmMain); };

    // The one report window: "Reports", the report-only start and the automatic print at
    // a shift's end. Its menus lead where the main window's do.
    ui::ReportWindow reportWindow;
    const auto printing = Seam<ShiftReportPrinter>::Install(&reportWindow);
    ui::ReportDisplay reportDisplay(reportWindow);
    frmMain.Hooks().openReport = [&](double date, int16_t shift) { reportWindow.Open(date, shift); };
    {
        ui::ReportWindowHooks& h = reportWindow.Hooks();
        // The setup window opens over the report window it was asked from.
        h.loadSetupForm = [&frmMain, &reportWindow] { ui::LoadSetupForm(frmMain, reportWindow.Loaded()); };
        h.helpMenu = &frmMain.Hooks();
        // In report-only mode the hidden main window's close ends the program.
        h.endProgram = [] { Ui().RequestClose(); };
        h.icon = [&frmMain] { return frmMain.windowIcon(); };
    }
    ui::BindPasswordWindows(frmMain, reportWindow);

    // The one trend window follows the main window's selection and its minutes.
    ui::TrendWindow trendWindow(
        [&frmMain] { return ui::TrendSelection{frmMain.GetCurrentSensor(), frmMain.GetCurrentShift()}; });
    frmMain.Hooks().openTrend = [&trendWindow] { trendWindow.Open(); };
    frmMain.Hooks().selectionShown = [&trendWindow] { trendWindow.Refresh(); };

    // The one alarm history window, from Options > Alarm History of either window.
    ui::AlarmHistoryWindow alarmHistory;
    frmMain.Hooks().alarmHistory = [&alarmHistory] { alarmHistory.Open(); };
    reportWindow.Hooks().alarmHistory = [&alarmHistory] { alarmHistory.Open(); };

    FrmMain_Load(window, CommandLineOf(argc, argv));
    // The icon start-up settled on (VelmoraII.ico or the built-in one) for every later window.
    QApplication::setWindowIcon(frmMain.windowIcon());

    const int status = QApplication::exec();
    ReleaseProgramObjects();
    return StartupFailed ? 1 : status;
}
