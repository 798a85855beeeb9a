// frmVerify, "Verify Records": the folder being checked, the tool's lines as they come,
// how many of the folder's store files are done, the result, and Close.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmVerifyLayout[] = {
    {"frmVerify", ControlKind::Form, nullptr, 0, 0, 7320, 5040, "Verify Records"},
    {"lblFolder", ControlKind::Label, nullptr, 120, 120, 7080, 330, "Store folder"},
    {"txtVerify", ControlKind::TextArea, nullptr, 120, 540, 7080, 2280, "Lines of the check"},
    {"prgVerify", ControlKind::Custom, nullptr, 120, 2940, 4320, 330, "Store files checked"},
    {"lblProgress", ControlKind::Label, nullptr, 4560, 2940, 2640, 330},
    // Room for four lines: a failure names its file, minute, sensor and seal.
    {"lblResult", ControlKind::Label, nullptr, 120, 3390, 7080, 1020, "", {0, true}},
    {"cmdClose", ControlKind::Button, nullptr, 6120, 4560, 1080, 360, "Close"},
};
// clang-format on

} // namespace velmora::ui
