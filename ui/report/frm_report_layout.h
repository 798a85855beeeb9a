// frmReport: the logo, the four shift panels, the report date and store folder with
// their buttons, the report grid in its panel, and Print / Close. Everything sits in the
// frame fraReport, which the window's resize keeps at the window's size. Then the menus.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

inline constexpr FontSpec kReportShiftFont{12, true};
inline constexpr FontSpec kReportBold{0, true};

inline constexpr ControlSpec kFrmReportLayout[] = {
    {"frmReport", ControlKind::Form, nullptr, 0, 0, 7620, 5415, "VelmoraII Reporter"},
    {"fraReport", ControlKind::Frame, nullptr, 45, 45, 7530, 5325},
    {"pnlVelmoraII", ControlKind::Panel, "fraReport", 180, 225, 2355, 780, "VelmoraII", {14, true, true}},
    {"imgVelmoraII", ControlKind::Custom, "pnlVelmoraII", 15, 15, 2325, 750, "", {}, kHidden},
    {"pnlShift_0", ControlKind::Panel, "fraReport", 2745, 225, 1095, 780, "Shift 1", kReportShiftFont},
    {"pnlShift_1", ControlKind::Panel, "fraReport", 3915, 225, 1095, 780, "Shift 2", kReportShiftFont},
    {"pnlShift_2", ControlKind::Panel, "fraReport", 5085, 225, 1095, 780, "Shift 3", kReportShiftFont},
    {"pnlShift_3", ControlKind::Panel, "fraReport", 6255, 225, 1095, 780, "Shift 4", kReportShiftFont},
    {"lblDate", ControlKind::Label, "fraReport", 180, 1125, 4830, 330},
    {"cmdDate", ControlKind::Button, "fraReport", 5085, 1125, 2265, 330, "Set Date", kReportBold},
    {"lblPath", ControlKind::Label, "fraReport", 180, 1530, 4830, 330},
    {"cmdPath", ControlKind::Button, "fraReport", 5085, 1530, 2265, 330, "Set Path", kReportBold},
    {"pnlReport", ControlKind::Panel, "fraReport", 180, 1980, 7170, 2850},
    {"spdReport", ControlKind::Custom, "pnlReport", 90, 90, 6990, 2670, "Shift report"},
    {"cmdPrint", ControlKind::Button, "fraReport", 495, 4905, 915, 330, "Print"},
    {"cmdClose", ControlKind::Button, "fraReport", 6075, 4905, 915, 330, "Close"},
};

// The menu bar; its Options and Help items lead where the main window's do.
// clang-format off
inline constexpr MenuSpec kFrmReportMenus[] = {
    {"mnuFile", MenuKind::Menu, nullptr, "&File"},
    // Printing and exporting report their own failures.
    {"mnuFilePrint", MenuKind::Item, "mnuFile", "&Print", nullptr, MenuCommand::Own},
    {"mnuFileExport", MenuKind::Item, "mnuFile", "&Export...", nullptr, MenuCommand::Own},
    // Level 2, asked when chosen as Setup asks; the check reports its own failures.
    {"mnuFileVerify", MenuKind::Item, "mnuFile", "&Verify Records...", nullptr, MenuCommand::Own},
    {"mnuFileLine1", MenuKind::Separator, "mnuFile"},
    {"mnuFileExit", MenuKind::Item, "mnuFile", "E&xit", nullptr, MenuCommand::Own, "frmReport.mnuFileExit"},
    {"mnuOptions", MenuKind::Menu, nullptr, "&Options"},
    {"mnuOptionsPasswords", MenuKind::Menu, "mnuOptions", "&Passwords"},
    {"mnuOptionsPassPasswords", MenuKind::Item, "mnuOptionsPasswords", "&Passwords", "Ctrl+P", MenuCommand::PasswordEntry, "frmReport.mnuPwdPwd.Click"},
    {"mnuOptionsPassSetup", MenuKind::Item, "mnuOptionsPasswords", "Setup", nullptr, MenuCommand::PasswordSetup, "frmReport.mnuPwdSet.Click", kMenuPasswordSetup},
    {"mnuoptionsSetup", MenuKind::Item, "mnuOptions", "&Setup", nullptr, MenuCommand::SetupForm, "frmReport.mnuOptSet"},
    {"mnuOptionsAlarmHistory", MenuKind::Item, "mnuOptions", "Alarm &History", nullptr, MenuCommand::AlarmHistory, "frmReport.mnuOptAlarmHistory.Click"},
    {"mnuHelp", MenuKind::Menu, nullptr, "&Help"},
    {"mnuHelpHelp", MenuKind::Item, "mnuHelp", "&Help", "F1", MenuCommand::Help, "frmReport.mnuHelpHelp.Click"},
    {"mnuHelpLine1", MenuKind::Separator, "mnuHelp"},
    {"mnuHelpSupport", MenuKind::Item, "mnuHelp", "&Obtaining Technical Support", nullptr, MenuCommand::TechnicalSupport, "frmReport.mnuTechSupp.Click"},
    {"mnuHelpUpgrade", MenuKind::Item, "mnuHelp", "&Upgrade Information", nullptr, MenuCommand::UpgradeInformation, "frmReport.mnuHelpUpgrade.Click"},
    {"mnuHelpLine2", MenuKind::Separator, "mnuHelp"},
    {"mnuHelpAbout", MenuKind::Item, "mnuHelp", "&About", nullptr, MenuCommand::About, "frmReport.mnuHelpAbout.Click"},
};
// clang-format on

} // namespace velmora::ui
