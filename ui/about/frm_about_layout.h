// frmAbout's controls as drawn, in twips inside their parents.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmAboutLayout[] = {
    // The frame with a 90-twip margin all round; wide enough for "File Date/Time:" and a
    // date and time beside it in today's default font.
    {"frmAbout", ControlKind::Form, nullptr, 0, 0, 4800, 4605, "About Velmoraii"},
    {"fraAbout", ControlKind::Frame, nullptr, 90, 90, 4620, 4425},
    {"pnlAbout", ControlKind::Frame, "fraAbout", 405, 495, 3810, 2040},
    {"lblProjectName", ControlKind::Label, "pnlAbout", 45, 0, 2265, 960, "Velmoraii", {12, true}},
    {"imgIcon", ControlKind::Label, "pnlAbout", 3165, 90, 480, 480},
    {"lblFileDetails", ControlKind::Label, "pnlAbout", 90, 1080, 1500, 870,
     "File Name:\nFile Date/Time:\nFile Size:\nVersion No:"},
    {"lblFileInfo", ControlKind::Label, "pnlAbout", 1650, 1080, 2100, 870},
    // Two thin frames drawn as rules.
    {"fraLine1", ControlKind::Frame, "fraAbout", 90, 2970, 4440, 60},
    {"fraLine2", ControlKind::Frame, "fraAbout", 135, 3735, 4395, 60},
    {"cmdOK", ControlKind::Button, "fraAbout", 1660, 3870, 1300, 400, "OK"},
};
// clang-format on

} // namespace velmora::ui
