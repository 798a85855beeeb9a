#include "ui/access/password_menus.h"

#include "ui/access/frm_password.h"
#include "ui/access/frm_password_setup.h"
#include "ui/main/frm_main.h"

namespace velmora::ui {

void BindPasswordWindows(FrmMain& main) {
    main.Hooks().passwordEntry = [&main] {
        PasswordWindowHooks hooks;
        hooks.revealHiddenHelp = [&main] { main.ShowHiddenHelpItems(); };
        hooks.help = [&main] {
            if (main.Hooks().help) main.Hooks().help();
        };
        FrmPassword::Run(&main, std::move(hooks));
    };
    main.Hooks().passwordSetup = [&main] { FrmPasswordSetup::Run(&main); };
}

} // namespace velmora::ui
