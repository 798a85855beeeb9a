// The main window stays usable while the setup window is open: the scan cycle ticks
// behind it and every tick refreshes the detail panel of the main window's selection.
#include <string>
#include <vector>

#include "engine/records.h"
#include "tests/ui/setup/setup_fixture.h"

namespace velmora::test {
namespace {

class MainWindowFollowsSetup : public SetupTest {
  protected:
    void SetUp() override {
        SetupTest::SetUp();
        MakeSensors({{1, "Stack"}, {2, "Vent"}, {3, "Flue"}}, 3);
        SaveSensorSetup();
        frm->ResetSensorList();
        List()->setCurrentRow(2); // the operator watches the last sensor
        GeneralSetup.ScanRate = 5;
        frm->GeneralTimer()->start();
        Open();
        ShowTab(2);
    }
    void TearDown() override {
        frm->GeneralTimer()->stop();
        SetupTest::TearDown();
    }
    // Lets the running timer make one scan, a minute on, and waits until it has.
    void ScanOnTheNextMinute() {
        clock.AdvanceSeconds(60);
        LastScanTime = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return LastScanTime == clock.Now(); }, 5000))
            << "no scan on the minute";
    }
};

TEST_F(MainWindowFollowsSetup, SensorChangesShowAtOnceAndTicksFindNothingGone) {
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> lines;
        std::string frame;
    } changes[] = {
        // The selected sensor goes: the rebuilt list selects the first.
        {"Delete Last", [this] { Press(2, "Delete Last"); }, {"1/ Stack", "2/ Vent"}, "Shift0: Sensor 1/ Stack"},
        {"Add New", [this] { Press(2, "Add New"); }, {"1/ Stack", "2/ Vent", "3/ "}, "Shift0: Sensor 1/ Stack"},
        {"Save a rename",
         [this] {
             Get<QListWidget>("lstSensor")->setCurrentRow(0);
             Get<QLineEdit>("txtSensorName")->setText("Chimney");
             Press(2, "Save");
         },
         {"1/ Chimney", "2/ Vent", "3/ "},
         "Shift0: Sensor 1/ Chimney"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        ASSERT_TRUE(setup->isVisible());
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Frame()->title().toStdString(), c.frame);
        ScanOnTheNextMinute();
        EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    }
}

TEST_F(MainWindowFollowsSetup, DeletingEverySensorLeavesNothingSelected) {
    for (int i = 0; i < 3; ++i)
        Press(2, "Delete Last");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(frm->GetCurrentSensor(), 0);
    EXPECT_FALSE(Frame()->isVisible());
    ScanOnTheNextMinute();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

} // namespace
} // namespace velmora::test
