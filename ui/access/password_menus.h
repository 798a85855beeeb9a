// The password windows behind the Options > Passwords menus of the main and the report
// window.
#pragma once

class QWidget;

namespace velmora::ui {

class FrmMain;
class ReportWindow;

// frmPassword, modal over `owner`: the level-3 password typed at level 3 reveals the main
// window's hidden Help items, and its Help is the main window's.
void OpenPasswordWindow(QWidget* owner, FrmMain& main);

// frmPasswordSetup, modal over `owner` (the caller has made the level check).
void OpenPasswordSetup(QWidget* owner);

// Options > Passwords > Password and Setup of the main window, and Passwords and Setup of
// the report window, each opening the window over the window it was asked from.
void BindPasswordWindows(FrmMain& main, ReportWindow& report);

} // namespace velmora::ui
