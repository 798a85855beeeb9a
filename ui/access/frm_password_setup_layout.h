// frmPasswordSetup's controls, in twips inside the window's client area.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// Each row gives a control's name, kind, parent, left, top, width and height in twips, then its
// text; rows with no parent sit directly on the client area. Each text box and the list box
// repeats its label's words as its own name. Both frames start at 120 and are 4680 wide, which
// leaves 120 twips on each side of the 4920-wide window; the Close button ends at 3465 + 1335 =
// 4800, in line with the frames' right edge.
inline constexpr ControlSpec kFrmPasswordSetupLayout[] = {
    {"frmPasswordSetup", ControlKind::Form, nullptr, 0, 0, 4920, 4380},
    {"Frame1", ControlKind::Frame, nullptr, 120, 60, 4680, 2100, "Enter Passwords"},
    {"Label1", ControlKind::Label, "Frame1", 150, 345, 1860, 285, "Level 1 Password ="},
    {"Text1", ControlKind::TextBox, "Frame1", 2070, 315, 2460, 345, "Level 1 Password ="},
    {"Label2", ControlKind::Label, "Frame1", 150, 780, 1860, 285, "Level 2 Password ="},
    {"Text2", ControlKind::TextBox, "Frame1", 2070, 750, 2460, 345, "Level 2 Password ="},
    {"Label3", ControlKind::Label, "Frame1", 150, 1215, 1860, 285, "Level 3 Password ="},
    {"Text3", ControlKind::TextBox, "Frame1", 2070, 1185, 2460, 345, "Level 3 Password ="},
    {"Check2", ControlKind::Check, "Frame1", 150, 1665, 4380, 300, "Enable Password Protection"},
    {"Frame2", ControlKind::Frame, nullptr, 120, 2280, 4680, 1320, "Password Time Out"},
    {"Check1", ControlKind::Check, "Frame2", 150, 315, 4380, 300, "Enable Password Time Out"},
    {"Label4", ControlKind::Label, "Frame2", 150, 825, 2310, 285, "Timeout Period (mins):"},
    {"Combo1", ControlKind::Combo, "Frame2", 2520, 780, 1215, 360, "Timeout Period (mins):"},
    {"Command1", ControlKind::Button, nullptr, 1980, 3780, 1335, 435, "Save"},
    {"Command2", ControlKind::Button, nullptr, 3465, 3780, 1335, 435, "Close"},
};

} // namespace velmora::ui
