// frmTrend's controls at the window's first size, in twips inside the client area; the
// window's resize rules (frm_trend.cpp) give the chart the space the window gains.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmTrendLayout[] = {
    {"frmTrend", ControlKind::Form, nullptr, 0, 0, 11400, 7200, "Trend"},
    {"picTrend", ControlKind::Custom, nullptr, 120, 120, 11160, 5880, "Trend chart"},
    {"lblTrendValue", ControlKind::Label, nullptr, 120, 6060, 11160, 420, "Minute values"},
    {"cmdPrint", ControlKind::Button, nullptr, 6560, 6600, 1400, 420, "Print"},
    {"cmdPdf", ControlKind::Button, nullptr, 8080, 6600, 1700, 420, "Save as PDF"},
    {"cmdClose", ControlKind::Button, nullptr, 9900, 6600, 1380, 420, "Close"},
};
// clang-format on

} // namespace velmora::ui
