// The password windows behind the Options > Passwords menus of the main window (and of
// any other window that offers them).
#pragma once

class QWidget;

namespace velmora::ui {

class FrmMain;

// frmPassword, modal over `owner`: the level-3 password typed at level 3 reveals the main
// window's hidden Help items, and its Help is the main window's.
void OpenPasswordWindow(QWidget* owner, FrmMain& main);

// frmPasswordSetup, modal over `owner` (the caller has made the level check).
void OpenPasswordSetup(QWidget* owner);

// Options > Passwords > Password and Setup of the main window, modal over the active
// window (the main window when none is active).
void BindPasswordWindows(FrmMain& main);

} // namespace velmora::ui
