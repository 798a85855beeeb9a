// The menus the main and the report window share. Options > Passwords, Options > Setup,
// Options > Alarm History and the Help menu lead to the same places from either window; each window names and
// captions its items in its own menu table, and BuildWindowMenus runs the shared items
// the same way for both, so the two windows cannot drift apart.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "ui/layout.h"

class QMenuBar;

namespace velmora::ui {

// Options menu items, per window: the windows they open sit over the window they were
// asked from. An empty hook does nothing.
struct OptionsMenuHooks {
    std::function<void()> passwordEntry; // Options > Passwords > Password(s)
    std::function<void()> passwordSetup; // Options > Passwords > Setup, level check passed
    std::function<void()> loadSetupForm; // Options > Setup
    std::function<void()> alarmHistory;  // Options > Alarm History
};

// Help menu items: one set for the program, used by every window with a Help menu.
struct HelpMenuHooks {
    std::function<void()> help;               // Help > Help
    std::function<void()> upgradeInformation; // Help > Upgrade Information
    std::function<void()> about;              // Help > About
};

// How a window runs a menu item: under the item's procedure name, so that a failure is
// reported and the window goes on.
using MenuStep = std::function<void(const char* procedure, const std::function<void()>& handler)>;

// The handler of a window's own item (MenuCommand::Own), by the item's objectName.
struct OwnMenuItem {
    const char* name;
    std::function<void(bool checked)> run;
};

struct WindowMenus {
    MenuStep step;
    const OptionsMenuHooks* options = nullptr; // read when an item is chosen
    const HelpMenuHooks* help = nullptr;       // nullptr: the Help items do nothing
    std::vector<OwnMenuItem> own;              // one for every Own row of the table
};

// Builds `table` into `bar`: the shared commands run the hooks, Own items their
// handlers. An Own row without a handler, or a handler without its row, is error 5.
BuiltMenus BuildWindowMenus(QMenuBar* bar, std::span<const MenuSpec> table, WindowMenus menus);

} // namespace velmora::ui
