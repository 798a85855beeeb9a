// The password windows behind the main window's Options > Passwords menu.
#pragma once

namespace velmora::ui {

class FrmMain;

// Password opens frmPassword, whose level-3 password at level 3 reveals the main window's
// hidden Help items and whose Help is the main window's; Setup (after its level check)
// opens frmPasswordSetup. Both modal over the main window.
void BindPasswordWindows(FrmMain& main);

} // namespace velmora::ui
