/*
 * Connects the password entry and setup windows to the hooks of the main window and the report
 * window, so each opens modal over the window it was asked from. Both entry hooks send the entry
 * window's hidden-help reveal and its Help to the main window.
 */
#include "ui/access/password_menus.h"

#include "ui/access/frm_password.h"
#include "ui/access/frm_password_setup.h"
#include "ui/main/frm_main.h"
#include "ui/report/report_window.h"

namespace velmora::ui {

void OpenPasswordWindow(QWidget* owner, FrmMain& main) {
    PasswordWindowHooks hooks;
    // Both lambdas capture `main` by reference, so the main window must outlive every password
    // window opened through these hooks.
    hooks.revealHiddenHelp = [&main] { main.ShowHiddenHelpItems(); };
    hooks.help = [&main] {
        if (main.Hooks().help) main.Hooks().help();
    };
    FrmPassword::Run(owner, std::move(hooks));
}

void OpenPasswordSetup(QWidget* owner) {
    FrmPasswordSetup::Run(owner);
}

void BindPasswordWindows(FrmMain& main, ReportWindow& report) {
    main.Hooks().passwordEntry = [&main] { OpenPasswordWindow(&main, main); };
    main.Hooks().passwordSetup = [&main] { OpenPasswordSetup(&main); };
    // report.Loaded() is read each time the hook runs, not when it is bound, so the owner is
    // whatever the report window holds at that moment.
    report.Hooks().passwordEntry = [&main, &report] { OpenPasswordWindow(report.Loaded(), main); };
    report.Hooks().passwordSetup = [&report] { OpenPasswordSetup(report.Loaded()); };
}

} // namespace velmora::ui
