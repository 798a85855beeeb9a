// frmTime, the time picker: an hour grid of 6 x 4 cells and a minute grid of 6 x 10
// cells, each cell a button; the chosen time and OK below them.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// A grid cell is 2.5 characters wide.
inline constexpr int kTimeCellWidth = 360;
inline constexpr int kTimeCellHeight = 300;

// clang-format off
inline constexpr ControlSpec kFrmTimeLayout[] = {
    {"frmTime", ControlKind::Form, nullptr, 0, 0, 5400, 2880},
    {"lblHrs", ControlKind::Label, nullptr, 120, 120, 4 * kTimeCellWidth, 240, "Select Hours", {0, true}},
    {"spdHrs", ControlKind::Custom, nullptr, 120, 360, 4 * kTimeCellWidth, 6 * kTimeCellHeight, "Select Hours"},
    {"lblMins", ControlKind::Label, nullptr, 1680, 120, 10 * kTimeCellWidth, 240, "Select Minutes", {0, true}},
    {"spdMins", ControlKind::Custom, nullptr, 1680, 360, 10 * kTimeCellWidth, 6 * kTimeCellHeight,
     "Select Minutes"},
    {"lblTimeSelected", ControlKind::Label, nullptr, 120, 2340, 1440, 300, "Time Selected:"},
    {"lblTime", ControlKind::Label, nullptr, 1680, 2340, 1080, 300}, // read as the time it shows
    {"cmdOK", ControlKind::Button, nullptr, 4080, 2340, 1200, 420, "OK"},
};
// clang-format on

} // namespace velmora::ui
