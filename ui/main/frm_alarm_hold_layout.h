// The two small windows that hold a sensor's alarms: frmShelve (a reason and how long) and
// frmOutOfService (a reason), in twips inside their client areas.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmShelveLayout[] = {
    {"frmShelve", ControlKind::Form, nullptr, 0, 0, 5160, 2940},
    // Which sensor: set when the window opens.
    {"lblSensor", ControlKind::Label, nullptr, 120, 120, 4920, 285},
    {"lblReason", ControlKind::Label, nullptr, 120, 525, 4920, 255, "Reason:"},
    {"txtReason", ControlKind::TextBox, nullptr, 120, 795, 4920, 345, "Reason"},
    {"lblDuration", ControlKind::Label, nullptr, 120, 1290, 1800, 255, "Shelve for:"},
    {"spnHours", ControlKind::Custom, nullptr, 1980, 1245, 1200, 345, "Hours"},
    {"spnMinutes", ControlKind::Custom, nullptr, 3300, 1245, 1200, 345, "Minutes"},
    // "At most 8 hours; ends by itself": set from the site's longest shelving.
    {"lblMaximum", ControlKind::Label, nullptr, 120, 1710, 4920, 255},
    {"cmdOK", ControlKind::Button, nullptr, 2220, 2280, 1335, 435, "OK"},
    {"cmdCancel", ControlKind::Button, nullptr, 3705, 2280, 1335, 435, "Cancel"},
};

inline constexpr ControlSpec kFrmOutOfServiceLayout[] = {
    {"frmOutOfService", ControlKind::Form, nullptr, 0, 0, 5160, 2280},
    {"lblSensor", ControlKind::Label, nullptr, 120, 120, 4920, 285},
    {"lblReason", ControlKind::Label, nullptr, 120, 525, 4920, 255, "Reason:"},
    {"txtReason", ControlKind::TextBox, nullptr, 120, 795, 4920, 345, "Reason"},
    {"lblNote", ControlKind::Label, nullptr, 120, 1215, 4920, 255, "Its alarms are held until it is back in service."},
    {"cmdOK", ControlKind::Button, nullptr, 2220, 1665, 1335, 435, "OK"},
    {"cmdCancel", ControlKind::Button, nullptr, 3705, 1665, 1335, 435, "Cancel"},
};
// clang-format on

} // namespace velmora::ui
