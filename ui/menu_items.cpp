/*
 * Builds a window's menu bar from its menu table and decides what each chosen item runs: Own items
 * go to the window's handler with the same objectName, and every other command goes through
 * RunShared to the Options and Help hooks or a built-in box. BuildWindowMenus first checks that
 * Own rows and handlers match in both directions, then moves the WindowMenus into a shared pointer
 * that the item callback captures, so the handlers and hook pointers live as long as that
 * callback. An item that names a procedure runs inside the window's step when the window has one.
 */
#include "ui/menu_items.h"

#include <QMenuBar>
#include <cstring>
#include <memory>
#include <string>

#include "app/password.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "ui/support_info.h"

namespace velmora::ui {

namespace {

// Runs a hook only when both the pointer and the function are set, so a window with no hook set,
// or an empty hook, makes the item do nothing.
void Call(const std::function<void()>* hook) {
    if (hook && *hook) (*hook)();
}

void RunShared(MenuCommand command, const OptionsMenuHooks* options, const HelpMenuHooks* help) {
    switch (command) {
    case MenuCommand::PasswordEntry:
        Call(options ? &options->passwordEntry : nullptr);
        break;
    case MenuCommand::PasswordSetup:
        // Only level 3 sets passwords; a lower level is told so in a box.
        if (CheckPasswordLevel(3, false)) Call(options ? &options->passwordSetup : nullptr);
        break;
    case MenuCommand::SetupForm:
        Call(options ? &options->loadSetupForm : nullptr);
        break;
    case MenuCommand::AlarmHistory:
        Call(options ? &options->alarmHistory : nullptr);
        break;
    case MenuCommand::Help:
        Call(help ? &help->help : nullptr);
        break;
    // Needs no hook, so this item works even when the window passes no Help hooks.
    case MenuCommand::TechnicalSupport:
        Ui().MessageBox(TechnicalSupportText(), kProgramTitle, MsgButtons::OK, MsgIcon::None);
        break;
    case MenuCommand::UpgradeInformation:
        Call(help ? &help->upgradeInformation : nullptr);
        break;
    case MenuCommand::About:
        Call(help ? &help->about : nullptr);
        break;
    // Own items never get here, because the item callback sends them to their handler first.
    case MenuCommand::None:
    case MenuCommand::Own:
        break;
    }
}

// A linear search by string compare; with duplicate names the first handler wins, and nullptr
// means none is registered.
const OwnMenuItem* OwnHandler(const WindowMenus& menus, const char* name) {
    for (const OwnMenuItem& own : menus.own) {
        if (std::strcmp(own.name, name) == 0) return &own;
    }
    return nullptr;
}

} // namespace

BuiltMenus BuildWindowMenus(QMenuBar* bar, std::span<const MenuSpec> table, WindowMenus menus) {
    for (const MenuSpec& item : table) {
        if (item.command == MenuCommand::Own && !OwnHandler(menus, item.name))
            throw VbError(kErrInvalidCall, std::string("No handler for menu item: ") + item.name);
    }
    // The reverse check: a handler whose name matches no row, or matches a row whose command is
    // not Own, also fails.
    for (const OwnMenuItem& own : menus.own) {
        bool found = false;
        for (const MenuSpec& item : table)
            found = found || (item.command == MenuCommand::Own && std::strcmp(item.name, own.name) == 0);
        if (!found) throw VbError(kErrInvalidCall, std::string("No menu item for handler: ") + own.name);
    }
    auto shared = std::make_shared<const WindowMenus>(std::move(menus));
    return BuildMenus(bar, table, [shared](const MenuSpec& item, bool checked) {
        const auto run = [&] {
            if (item.command == MenuCommand::Own) {
                // Cannot be null here, because the first check has already thrown for any Own row
                // that lacks a handler.
                OwnHandler(*shared, item.name)->run(checked);
            } else {
                RunShared(item.command, shared->options, shared->help);
            }
        };
        // With no procedure name or no step, the handler runs bare and any exception it throws
        // reaches whoever triggered the menu.
        if (item.procedure && shared->step) {
            shared->step(item.procedure, run);
        } else {
            run();
        }
    });
}

} // namespace velmora::ui
