// frmVerify, "Verify Records": the folder being checked, the tool's lines as they come,
// how many of the folder's store files are done, the result, a seal copied from a report
// to confirm, and Close.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmVerifyLayout[] = {
    {"frmVerify", ControlKind::Form, nullptr, 0, 0, 7320, 5520, "Verify Records"},
    {"lblFolder", ControlKind::Label, nullptr, 120, 120, 7080, 330, "Store folder"},
    {"txtVerify", ControlKind::TextArea, nullptr, 120, 540, 7080, 2280, "Lines of the check"},
    {"prgVerify", ControlKind::Custom, nullptr, 120, 2940, 4320, 330, "Store files checked"},
    {"lblProgress", ControlKind::Label, nullptr, 4560, 2940, 2640, 330},
    // Room for four lines: a failure names its file, minute, sensor and seal.
    {"lblResult", ControlKind::Label, nullptr, 120, 3390, 7080, 1020, "", {0, true}},
    // The seal as a report prints it ("4211 3f2a-9c1e-77b0-d402"), checked with the folder.
    {"lblSeal", ControlKind::Label, nullptr, 120, 4545, 2040, 330, "Seal from a report:"},
    {"txtSeal", ControlKind::TextBox, nullptr, 2160, 4500, 3240, 360, "Seal from a report"},
    {"cmdSeal", ControlKind::Button, nullptr, 5520, 4500, 1680, 360, "Check Seal"},
    {"cmdClose", ControlKind::Button, nullptr, 6120, 5040, 1080, 360, "Close"},
};
// clang-format on

} // namespace velmora::ui
