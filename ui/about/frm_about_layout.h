// frmAbout's controls as drawn, in twips inside their parents.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmAboutLayout[] = {
    // The frame with a 90-twip margin all round.
    {"frmAbout", ControlKind::Form, nullptr, 0, 0, 4290, 4605, "About Velmoraii"},
    {"fraAbout", ControlKind::Frame, nullptr, 90, 90, 4110, 4425},
    {"pnlAbout", ControlKind::Frame, "fraAbout", 405, 495, 3300, 2040},
    {"lblProjectName", ControlKind::Label, "pnlAbout", 45, 0, 2265, 960, "Velmoraii", {12, true}},
    {"imgIcon", ControlKind::Label, "pnlAbout", 2655, 90, 480, 480},
    {"lblFileDetails", ControlKind::Label, "pnlAbout", 90, 1080, 1230, 825},
    {"lblFileInfo", ControlKind::Label, "pnlAbout", 1395, 1080, 1815, 870},
    // Two thin frames drawn as rules.
    {"fraLine1", ControlKind::Frame, "fraAbout", 90, 2970, 3930, 60},
    {"fraLine2", ControlKind::Frame, "fraAbout", 135, 3735, 3885, 60},
    {"cmdOK", ControlKind::Button, "fraAbout", 1395, 3870, 1300, 400, "OK"},
};
// clang-format on

} // namespace velmora::ui
