// frmAlarmHistory's controls at the window's first size, in twips inside the client area;
// the window's resize rules (frm_alarm_history.cpp) give the list the space it gains.
#pragma once

#include "ui/layout.h"

namespace velmora::ui {

// clang-format off
inline constexpr ControlSpec kFrmAlarmHistoryLayout[] = {
    {"frmAlarmHistory", ControlKind::Form, nullptr, 0, 0, 13800, 8640, "Alarm History"},
    {"fraShow", ControlKind::Frame, nullptr, 120, 60, 13560, 1140, "Show"},
    {"lblFrom", ControlKind::Label, "fraShow", 120, 330, 600, 300, "From"},
    {"dtpFrom", ControlKind::Custom, "fraShow", 720, 300, 1560, 330, "From"},
    {"lblTo", ControlKind::Label, "fraShow", 2400, 330, 360, 300, "To"},
    {"dtpTo", ControlKind::Custom, "fraShow", 2760, 300, 1560, 330, "To"},
    {"lblSensor", ControlKind::Label, "fraShow", 4500, 330, 720, 300, "Sensor"},
    {"cboSensor", ControlKind::Combo, "fraShow", 5220, 300, 2640, 330, "Sensor"},
    {"lblState", ControlKind::Label, "fraShow", 8040, 330, 600, 300, "State"},
    {"cboState", ControlKind::Combo, "fraShow", 8640, 300, 2640, 330, "State"},
    {"lblText", ControlKind::Label, "fraShow", 11460, 330, 480, 300, "Text"},
    {"txtText", ControlKind::TextBox, "fraShow", 11940, 300, 1500, 330, "Text"},
    {"lblLines", ControlKind::Label, "fraShow", 120, 740, 11700, 300, "Lines shown"},
    {"cmdShow", ControlKind::Button, "fraShow", 12120, 700, 1320, 360, "Show"},
    {"grdHistory", ControlKind::Custom, nullptr, 120, 1320, 13560, 4560, "Alarm history"},
    {"lblFigures", ControlKind::Label, nullptr, 120, 5980, 3000, 300, "Alarm performance", {0, true}},
    {"txtFigures", ControlKind::TextArea, nullptr, 120, 6300, 13560, 1680, "Alarm performance"},
    {"cmdExportCsv", ControlKind::Button, nullptr, 7500, 8100, 1400, 420, "Export CSV"},
    {"cmdExportPdf", ControlKind::Button, nullptr, 9020, 8100, 1400, 420, "Export PDF"},
    {"cmdPrint", ControlKind::Button, nullptr, 10540, 8100, 1400, 420, "Print"},
    {"cmdClose", ControlKind::Button, nullptr, 12060, 8100, 1400, 420, "Close"},
};
// clang-format on

} // namespace velmora::ui
