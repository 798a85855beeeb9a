#include "db/limits_db.h"
#include "engine/alarms.h"
#include "engine/limits.h"
#include "tests/ui/setup/setup_fixture.h"
#include "ui/main/alarm_view.h"
#include "ui/qt_ui.h"

namespace velmora::test {
namespace {

constexpr int kLimitsPage = 4;

class LimitsTabTest : public SetupTest {
  protected:
    void SetUp() override {
        SetupTest::SetUp();
        MakeSensors({{1, "Stack"}, {2, "Vent"}}, 2);
        SaveSensorSetup();
        SizeLimits();
        SensorLimits[2] = {1.5f, 4.0f, 0.0f, 60, 12};
        SaveSensorLimits();
        Open();
        ShowTab(kLimitsPage);
        Get<QListWidget>("lstLimitSensor")->setCurrentRow(1);
    }
    void Type(const char* box, const char* text) { Get<QLineEdit>(box)->setText(QString::fromUtf8(text)); }
    static void ReloadLimits() {
        Reload();
        CheckTableSensorLimits();
        LoadSensorLimits();
    }
};

TEST_F(LimitsTabTest, SavedLimitsComeBackFromTheConfigurationFile) {
    EXPECT_EQ(Text("txtAv8HrLimit"), "1.5");
    EXPECT_EQ(Text("txtStelLimit"), "4");
    EXPECT_EQ(Text("txtActionLevel"), "60");
    EXPECT_EQ(Text("txtAlarmTag"), "12: IN11");
    EXPECT_TRUE(Get<QLineEdit>("txtAlarmTag")->isReadOnly());

    Type("txtAv8HrLimit", "2.25");
    Type("txtStelLimit", ""); // no limit
    Type("txtCeilingLimit", " 25 ");
    Type("txtActionLevel", "100");
    tags.dialogChoice = 1024;
    Press(kLimitsPage, "Find", "Send Alarm State to Tag:");
    ASSERT_EQ(tags.dialogCalls.size(), 1u);
    EXPECT_EQ(tags.dialogCalls[0].current, 12);
    EXPECT_EQ(tags.dialogCalls[0].kind, 0);
    EXPECT_EQ(Text("txtAlarmTag"), "1024: IN1023");
    Press(kLimitsPage, "Save");
    EXPECT_TRUE(ui::QtUi::Shown().empty());

    ReloadLimits();
    ASSERT_EQ(SensorLimits.Upper(), 2);
    EXPECT_EQ(SensorLimits[2].Av8Hr, 2.25f);
    EXPECT_EQ(SensorLimits[2].Stel, 0.0f);
    EXPECT_EQ(SensorLimits[2].Ceiling, 25.0f);
    EXPECT_EQ(SensorLimits[2].ActionLevel, 100);
    EXPECT_EQ(SensorLimits[2].AlarmTag, 1024);
    // The other sensor keeps its defaults.
    EXPECT_EQ(SensorLimits[1].Av8Hr, 0.0f);
    EXPECT_EQ(SensorLimits[1].ActionLevel, 50);
}

TEST_F(LimitsTabTest, ABadValueIsRefusedAndNothingChanges) {
    const struct {
        const char* box;
        const char* text;
    } bad[] = {
        {"txtAv8HrLimit", "-1"},   {"txtStelLimit", "ten"},  {"txtCeilingLimit", "inf"},
        {"txtActionLevel", "101"}, {"txtActionLevel", "-5"}, {"txtActionLevel", "12.5"},
    };
    for (const auto& b : bad) {
        ui::QtUi::ClearScript();
        ui::QtUi::Shown().clear();
        // Choosing the sensor again brings its stored limits back into the boxes.
        Get<QListWidget>("lstLimitSensor")->setCurrentRow(0);
        Get<QListWidget>("lstLimitSensor")->setCurrentRow(1);
        Type("txtAv8HrLimit", "9"); // a good change beside the bad one
        Type(b.box, b.text);
        ui::QtUi::SetNextAnswer(MsgAnswer::OK);
        Press(kLimitsPage, "Save");
        ASSERT_EQ(ui::QtUi::Shown().size(), 1u) << b.box << " " << b.text;
        EXPECT_TRUE(ui::QtUi::Shown()[0].text.startsWith(Get<QLineEdit>(b.box)->accessibleName())) << b.text;
        EXPECT_EQ(SensorLimits[2].Av8Hr, 1.5f) << b.text;
        ReloadLimits();
        EXPECT_EQ(SensorLimits[2].Av8Hr, 1.5f) << b.text;
        EXPECT_EQ(SensorLimits[2].ActionLevel, 60) << b.text;
    }
}

TEST_F(LimitsTabTest, TheMainWindowColoursTheNewLimitAtOnce) {
    Sensors[2].Current = 30;
    Alarms_Scan(); // no ceiling yet: normal
    frm->ResetSensorList();
    List()->setCurrentRow(1);
    const auto back = [&] { return Grid().data(Grid().index(0, 1), Qt::BackgroundRole); };
    ASSERT_FALSE(back().isValid());

    Type("txtCeilingLimit", "25");
    Press(kLimitsPage, "Save");
    EXPECT_EQ(back().value<QColor>(), ui::kAlarmBack);
}

TEST_F(LimitsTabTest, TheListFollowsSensorsAddedOnTheSensorTab) {
    ShowTab(2);
    Press(2, "Add New");
    ShowTab(kLimitsPage);
    EXPECT_EQ(Get<QListWidget>("lstLimitSensor")->count(), 3);
}

} // namespace
} // namespace velmora::test
