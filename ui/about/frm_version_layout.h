// frmVersion's controls at the window's first size, in twips inside their parents; the
// resize rules in frm_version.cpp move them from there.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// The classic sizable frame around the client area, in twips: the resize rules were
// written for the outer size, and adding this back keeps their margins.
inline constexpr int kVersionFrameWidth = 150;
inline constexpr int kVersionFrameHeight = 405;

// clang-format off
inline constexpr ControlSpec kFrmVersionLayout[] = {
    // The outer size 6810 x 5595 less the frame.
    {"frmVersion", ControlKind::Form, nullptr, 0, 0, 6810 - kVersionFrameWidth, 5595 - kVersionFrameHeight,
     "Version Upgrade Information"},
    {"fraVersion", ControlKind::Frame, nullptr, 60, 60, 6570, 5055},
    {"lstVersion", ControlKind::List, "fraVersion", 120, 200, 6350, 4095, "Version history"},
    {"cmdClose", ControlKind::Button, "fraVersion", 5310, 4595, 1200, 400, "Close"},
};
// clang-format on

} // namespace velmora::ui
