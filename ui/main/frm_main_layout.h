// frmMain's controls as drawn, in twips inside their parents, and its menus. The timer
// and what the controls and the window's own menu items do are code in frm_main.cpp.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// The shift panels' row; their places across it depend on how many shifts are
// configured (ShiftPanelPlaces), the rectangles here are the four-shift places.
inline constexpr int kShiftPanelTop = 225;
inline constexpr int kShiftPanelHeight = 780;

// Where the shown shift panels sit, by how many are shown: the left edge of the 1st..4th
// shown panel and their common width, in twips inside fraMain. Fewer shifts get wider
// panels over the places of the hidden ones.
struct ShiftPanelRow {
    int left[4];
    int width;
};
inline constexpr ShiftPanelRow kShiftPanelRows[4] = {
    {{2700, 0, 0, 0}, 4605},
    {{2700, 5040, 0, 0}, 2265},
    {{2700, 4260, 5820, 0}, 1485},
    {{2700, 3870, 5040, 6210}, 1095},
};

// clang-format off
inline constexpr ControlSpec kFrmMainLayout[] = {
    // What the controls need inside the window frame: they end at 5325 twips, and the
    // classic frame left a margin of 45 to 60 twips around them.
    {"frmMain", ControlKind::Form, nullptr, 0, 0, 7530, 5385, "Velmora II"},
    {"fraMain", ControlKind::Frame, nullptr, 45, 0, 7440, 4920},
    {"pnlVelmoraII", ControlKind::Panel, "fraMain", 240, 240, 2355, 780},
    // The logo fills the panel inside its one-pixel bevel.
    {"imgVelmoraII", ControlKind::Label, "pnlVelmoraII", 15, 15, 2325, 750},
    {"pnlShift_0", ControlKind::Panel, "fraMain", 2700, kShiftPanelTop, 1095, kShiftPanelHeight, "Shift 1", {12, true}},
    {"pnlShift_1", ControlKind::Panel, "fraMain", 3870, kShiftPanelTop, 1095, kShiftPanelHeight, "Shift 2", {12, true}},
    {"pnlShift_2", ControlKind::Panel, "fraMain", 5040, kShiftPanelTop, 1095, kShiftPanelHeight, "Shift 3", {12, true}},
    {"pnlShift_3", ControlKind::Panel, "fraMain", 6210, kShiftPanelTop, 1095, kShiftPanelHeight, "Shift 4", {12, true}},
    {"lblSensor", ControlKind::Label, "fraMain", 225, 1125, 2310, 195, "Select Sensor"},
    {"lstSensor", ControlKind::List, "fraMain", 180, 1350, 2355, 2595},
    {"cmdReports", ControlKind::Button, "fraMain", 180, 4140, 2355, 600, "Reports", {12, true, true}},
    {"fraSensor", ControlKind::Frame, "fraMain", 2700, 1125, 4605, 3660},
    {"spdDetails", ControlKind::Custom, "fraSensor", 135, 270, 4335, 3210},
    // The status bar.
    {"pnlScanTime", ControlKind::Panel, nullptr, 45, 4995, 1860, 330},
    {"pnlBar", ControlKind::Panel, nullptr, 1980, 4995, 3570, 330, "", {0, true}},
    {"pnlDateTime", ControlKind::Panel, nullptr, 5625, 4995, 1860, 330},
    // Over the shift hours while records are not being stored (the text is set then).
    {"pnlStoreAlarm", ControlKind::Panel, nullptr, 1980, 4995, 3570, 330, "", {0, true}, kMayOverlap | kHidden},
};
// clang-format on

// The menu bar. Failures are reported under the procedure names the status log has
// always shown for them.
// clang-format off
inline constexpr MenuSpec kFrmMainMenus[] = {
    {"mnuFile", MenuKind::Menu, nullptr, "&File"},
    {"mnuFileExit", MenuKind::Item, "mnuFile", "E&xit", nullptr, MenuCommand::Own, "frmMain.mnuFileExit.Click"},
    {"mnuOptions", MenuKind::Menu, nullptr, "&Options"},
    {"mnuOptionsPasswords", MenuKind::Menu, "mnuOptions", "&Passwords"},
    {"mnuOptionsPasswordsPassword", MenuKind::Item, "mnuOptionsPasswords", "&Password", nullptr, MenuCommand::PasswordEntry, "frmMain.mnuPwdPwd.Click"},
    {"mnuOptionsPasswordsSetup", MenuKind::Item, "mnuOptionsPasswords", "&Setup", nullptr, MenuCommand::PasswordSetup, "frmMain.mnuPwdSet.Click", kMenuPasswordSetup},
    {"mnuOptionsSetup", MenuKind::Item, "mnuOptions", "&Setup", "Ctrl+S", MenuCommand::SetupForm, "frmMain.mnuOptSet.Click"},
    // Acknowledging reports its own failures.
    {"mnuOptionsAcknowledge", MenuKind::Item, "mnuOptions", "&Acknowledge Alarms", nullptr, MenuCommand::Own},
    // The selected sensor's alarms held and let go; also on the sensor list's context menu.
    {"mnuOptionsShelve", MenuKind::Item, "mnuOptions", "S&helve Alarms...", nullptr, MenuCommand::Own},
    {"mnuOptionsUnshelve", MenuKind::Item, "mnuOptions", "U&nshelve Alarms", nullptr, MenuCommand::Own},
    {"mnuOptionsOutOfService", MenuKind::Item, "mnuOptions", "Take &Out of Service...", nullptr, MenuCommand::Own},
    {"mnuOptionsBackInService", MenuKind::Item, "mnuOptions", "&Back in Service", nullptr, MenuCommand::Own},
    {"mnuOptionsTrend", MenuKind::Item, "mnuOptions", "&Trend", nullptr, MenuCommand::Own, "frmMain.mnuOptTrend.Click"},
    {"mnuOptionsAlarmHistory", MenuKind::Item, "mnuOptions", "Alarm &History", nullptr, MenuCommand::AlarmHistory, "frmMain.mnuOptAlarmHistory.Click"},
    {"mnuHelp", MenuKind::Menu, nullptr, "&Help"},
    {"mnuHelpHelp", MenuKind::Item, "mnuHelp", "&Help", "F1", MenuCommand::Help, "frmMain.mnuHelpHelp.Click"},
    {"mnuHelpLine0", MenuKind::Separator, "mnuHelp"},
    {"mnuHelpObtainingtechnicalsupport", MenuKind::Item, "mnuHelp", "&Obtaining Technical Support", nullptr, MenuCommand::TechnicalSupport, "frmMain.mnuTechSupp.Click"},
    {"mnuHelpUggradeInfo", MenuKind::Item, "mnuHelp", "&Upgrade Information", nullptr, MenuCommand::UpgradeInformation, "frmMain.mnuHelpUpgrade.Click", kMenuHidden | kMenuDisabled},
    {"mnuHelpViewStatusLog", MenuKind::Item, "mnuHelp", "&View Status Log", nullptr, MenuCommand::Own, "frmMain.mnuStatLog.Click", kMenuRevealed},
    {"mnuHelpShowStatusMessages", MenuKind::Item, "mnuHelp", "&Show Status Messages", nullptr, MenuCommand::Own, "frmMain.mnuStatMsg.Click", kMenuRevealed | kMenuCheckable},
    {"mnuHelpLine1", MenuKind::Separator, "mnuHelp"},
    {"mnuHelpAbout", MenuKind::Item, "mnuHelp", "&About", nullptr, MenuCommand::About, "frmMain.mnuHelpAbout.Click"},
};
// clang-format on

} // namespace velmora::ui
