// frmCalendar, "Select a Date": a month calendar, the chosen day and OK.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

inline constexpr ControlSpec kFrmCalendarLayout[] = {
    {"frmCalendar", ControlKind::Form, nullptr, 0, 0, 4875, 3525, "Select a Date"},
    {"calDate", ControlKind::Custom, nullptr, 45, 90, 4785, 2940, "Calendar"},
    {"lblDate", ControlKind::Label, nullptr, 180, 3105, 3210, 330},
    {"cmdOK", ControlKind::Button, nullptr, 3780, 3105, 915, 330, "OK"},
};

} // namespace velmora::ui
