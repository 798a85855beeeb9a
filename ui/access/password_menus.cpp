#include "ui/access/password_menus.h"

#include <QApplication>

#include "ui/access/frm_password.h"
#include "ui/access/frm_password_setup.h"
#include "ui/main/frm_main.h"

namespace velmora::ui {

void OpenPasswordWindow(QWidget* owner, FrmMain& main) {
    PasswordWindowHooks hooks;
    hooks.revealHiddenHelp = [&main] { main.ShowHiddenHelpItems(); };
    hooks.help = [&main] {
        if (main.Hooks().help) main.Hooks().help();
    };
    FrmPassword::Run(owner, std::move(hooks));
}

void OpenPasswordSetup(QWidget* owner) {
    FrmPasswordSetup::Run(owner);
}

namespace {

// Other windows (the report window) hand their Passwords menu to the main window's hooks;
// the password windows then belong to the window the operator is working in.
QWidget* Owner(FrmMain& main) {
    QWidget* active = QApplication::activeWindow();
    return active ? active : &main;
}

} // namespace

void BindPasswordWindows(FrmMain& main) {
    main.Hooks().passwordEntry = [&main] { OpenPasswordWindow(Owner(main), main); };
    main.Hooks().passwordSetup = [&main] { OpenPasswordSetup(Owner(main)); };
}

} // namespace velmora::ui
