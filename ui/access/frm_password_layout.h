// frmPassword's controls, in twips inside the window's client area (below its menu bar).
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

inline constexpr ControlSpec kFrmPasswordLayout[] = {
    {"frmPassword", ControlKind::Form, nullptr, 0, 0, 4680, 2280},
    {"Frame1", ControlKind::Frame, nullptr, 120, 60, 4440, 1455, "Enter the password for Level 1, 2 or 3"},
    // The challenge line: its text is set when the window opens.
    {"Label1", ControlKind::Label, "Frame1", 120, 330, 4200, 285},
    // The label beside the box is the frame's caption; screen readers need a name of its own.
    {"Text1", ControlKind::TextBox, "Frame1", 120, 780, 4200, 375, "Password"},
    {"Command1", ControlKind::Button, nullptr, 120, 1680, 1335, 435, "OK"},
    {"Command2", ControlKind::Button, nullptr, 1672, 1680, 1335, 435, "Cancel"},
    {"Command3", ControlKind::Button, nullptr, 3225, 1680, 1335, 435, "Close"},
};

} // namespace velmora::ui
