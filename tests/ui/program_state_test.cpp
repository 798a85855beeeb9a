// The reset every fixture starts and ends with reaches each layer's state, including the
// parts that register themselves from outside the fakes library (a part left unlinked
// would leave its state to leak from one test into the next).
#include <gtest/gtest.h>

#include "app/password.h"
#include "app/scan_cycle.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "support/paths.h"
#include "tests/fakes/program_state.h"
#include "ui/qt_ui.h"

namespace velmora::test {
namespace {

void Dirty() {
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[2].Name = "left over";
    Shifts[1].Running = 1;
    GeneralSetup.DecimalPlaces = 3;
    SetPlaces();
    LastMinute = 7;
    LastScanTime = 38000;
    ReportOnlyMode = true;
    Display.pnlScanTime = "Ready";
    Display.MainCaption = "left over";
    SetProgramFolder("/tmp/left-over");
    SetProgramPaths();
    ShowErrorMessages = 1;
    CurrentPasswordLevel = 3;
    LastActivityTime = 38000;
    LastPasswordCheck = 38000;
    ui::QtUi::SetNextAnswer(MsgAnswer::Yes);
    ui::QtUi::SetScriptedOnly(false);
}

void ExpectClean() {
    EXPECT_EQ(MaxSensorNumber, 0);
    EXPECT_EQ(Sensors.Upper(), 0);
    EXPECT_EQ(Shifts[1].Running, 0);
    EXPECT_EQ(GeneralSetup.DecimalPlaces, 0);
    EXPECT_EQ(ValueFormat, "");
    EXPECT_EQ(LastMinute, 0);
    EXPECT_EQ(LastScanTime, 0);
    EXPECT_FALSE(ReportOnlyMode);
    EXPECT_EQ(Display.pnlScanTime, "");
    EXPECT_EQ(Display.MainCaption, "");
    EXPECT_NE(ProgramFolder(), "/tmp/left-over");
    EXPECT_EQ(ConfigDbPath, "");
    EXPECT_EQ(StatusLogPath, "");
    EXPECT_EQ(VersionFilePath, "");
    EXPECT_EQ(ShowErrorMessages, 0);
    EXPECT_EQ(CurrentPasswordLevel, 0);
    EXPECT_EQ(LastActivityTime, 0);
    EXPECT_EQ(LastPasswordCheck, 0);
    // No answer is left queued: the next box is an unscripted one, counted, not waited for.
    ui::QtUi ui;
    EXPECT_EQ(ui.MessageBox("?", "left over", MsgButtons::YesNo, MsgIcon::None), MsgAnswer::No);
    EXPECT_EQ(ui::QtUi::Unscripted(), 1);
    ui::QtUi::ClearScript();
}

TEST(ProgramStateReset, ResetsEveryLayerWhenMadeAndWhenGone) {
    Dirty();
    {
        ProgramStateReset state;
        ExpectClean();
        Dirty();
    }
    ExpectClean();
}

} // namespace
} // namespace velmora::test
