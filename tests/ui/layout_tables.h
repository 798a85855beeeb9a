// Every window's layout table, for the test that walks them all. A new window adds its
// table here.
#pragma once

#include <QFont>
#include <span>
#include <vector>

#include "ui/about/frm_about_layout.h"
#include "ui/about/frm_version_layout.h"
#include "ui/access/frm_password_layout.h"
#include "ui/alarms/frm_alarm_history_layout.h"
#include "ui/access/frm_password_setup_layout.h"
#include "ui/layout.h"
#include "ui/main/frm_alarm_hold_layout.h"
#include "ui/main/frm_main.h"
#include "ui/main/frm_main_layout.h"
#include "ui/report/frm_calendar_layout.h"
#include "ui/report/frm_report_layout.h"
#include "ui/report/frm_verify_layout.h"
#include "ui/setup/frm_setup_layout.h"
#include "ui/setup/frm_time_layout.h"
#include "ui/trend/frm_trend_layout.h"

namespace velmora::ui::test {

struct NamedLayout {
    const char* form;
    // The table's first row must be the form with no parent; LayoutFaults reports anything else as
    // its only fault and checks no further.
    std::span<const ControlSpec> table;
    // When null, the caption check measures in QApplication::font(), so a window that sets its own
    // font on its controls must name it here, or its captions are measured in the wrong font.
    QFont (*font)() = nullptr; // the font the window gives its controls; nullptr: the application's
};

// Built fresh on each call. The soundness test and the caption test each walk every entry, and
// here only frmMain supplies a font.
inline std::vector<NamedLayout> AllLayouts() {
    return {
        {"frmMain", kFrmMainLayout, &FrmMain::BodyFont},
        {"frmReport", kFrmReportLayout},
        {"frmCalendar", kFrmCalendarLayout},
        {"frmVerify", kFrmVerifyLayout},
        {"frmSetup", kFrmSetupLayout},
        {"frmTime", kFrmTimeLayout},
        {"frmPassword", kFrmPasswordLayout},
        {"frmPasswordSetup", kFrmPasswordSetupLayout},
        {"frmAbout", kFrmAboutLayout},
        {"frmVersion", kFrmVersionLayout},
        {"frmTrend", kFrmTrendLayout},
        {"frmShelve", kFrmShelveLayout},
        {"frmOutOfService", kFrmOutOfServiceLayout},
        {"frmAlarmHistory", kFrmAlarmHistoryLayout},
    };
}

} // namespace velmora::ui::test
