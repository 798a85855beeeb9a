#include "db/limits_db.h"
#include "engine/alarms.h"
#include "engine/audit.h"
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
        {"txtLowLimit", "-19.5"},  {"txtLowActionLevel", "nan"},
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

TEST_F(LimitsTabTest, TheLowLimitsAndTheUnacknowledgedTagSaveWithAnEntryEachAndComeBack) {
    // Sensor 2 as an older file left it: nothing low, no unacknowledged tag.
    EXPECT_EQ(Text("txtLowLimit"), "0");
    EXPECT_EQ(Text("txtLowActionLevel"), "0");
    EXPECT_EQ(Text("txtUnackTag"), "0: None");
    EXPECT_TRUE(Get<QLineEdit>("txtUnackTag")->isReadOnly());
    for (const char* name : {"Low Limit:", "Low Action Level:", "Unacknowledged Tag:"})
        EXPECT_NE(FindAccessible(Page(kLimitsPage), QAccessible::EditableText, QString::fromUtf8(name)), nullptr)
            << name;

    ClearAudit();
    Type("txtLowLimit", "19.5");
    Type("txtLowActionLevel", " 20 ");
    tags.dialogChoice = 30;
    Press(kLimitsPage, "Find", "Unacknowledged Tag:");
    ASSERT_EQ(tags.dialogCalls.size(), 1u);
    EXPECT_EQ(tags.dialogCalls[0].kind, 0);
    EXPECT_EQ(Text("txtUnackTag"), "30: IN29");
    Press(kLimitsPage, "Save");
    EXPECT_TRUE(ui::QtUi::Shown().empty());
    std::vector<std::vector<std::string>> entries;
    for (const AuditNote& e : PendingAudit())
        entries.push_back({e.event, e.subject, e.oldValue, e.newValue});
    const std::string subject = "Limits: sensor 2 \"Vent\", ";
    EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{
                           {"Limit changed", subject + "Low_Limit", "0", "19.5"},
                           {"Limit changed", subject + "Low_Action", "0", "20"},
                           {"Limit changed", subject + "Unack_Tag", "0", "30"},
                       }));

    ReloadLimits();
    EXPECT_EQ(SensorLimits[2].LowLimit, 19.5f);
    EXPECT_EQ(SensorLimits[2].LowActionLevel, 20.0f);
    EXPECT_EQ(SensorLimits[2].UnackTag, 30);
    EXPECT_EQ(SensorLimits[2].AlarmTag, 12);
    EXPECT_EQ(SensorLimits[1].UnackTag, 0);
    // Shown again as stored when the sensor is chosen.
    Get<QListWidget>("lstLimitSensor")->setCurrentRow(0);
    Get<QListWidget>("lstLimitSensor")->setCurrentRow(1);
    EXPECT_EQ(Text("txtLowLimit"), "19.5");
    EXPECT_EQ(Text("txtLowActionLevel"), "20");
    EXPECT_EQ(Text("txtUnackTag"), "30: IN29");
}

// A low action level at or below the low limit, or an unacknowledged tag that something
// else writes (or reads), is refused with the reason; the stored limits stay.
TEST_F(LimitsTabTest, ALowActionLevelNotAboveTheLimitOrASharedUnackTagIsRefusedWithTheReason) {
    Sensors[1].ValueTag = 3;
    Sensors[1].AvTag[2] = 44;
    SensorLimits[1].AlarmTag = 50;
    SensorLimits[1].UnackTag = 51;
    const struct {
        const char *low, *action, *unack;
        std::string message;
    } bad[] = {
        {"19.5", "19.5", "", "Low Action Level: 19.5 is not above the low limit (19.5); the early warning must "
                             "come before the alarm."},
        {"19.5", "18", "", "Low Action Level: 18 is not above the low limit (19.5); the early warning must come "
                           "before the alarm."},
        {"", "", "12", "Unacknowledged Tag: 12 is the sensor's own alarm tag; choose a tag nothing else writes."},
        {"", "", "50", "Unacknowledged Tag: 50 is the alarm tag of sensor 1 \"Stack\"; choose a tag nothing else "
                       "writes."},
        {"", "", "51", "Unacknowledged Tag: 51 is the unacknowledged-alarm tag of sensor 1 \"Stack\"; choose a tag "
                       "nothing else writes."},
        {"", "", "3", "Unacknowledged Tag: 3 is the reading tag of sensor 1 \"Stack\"; choose a tag nothing else "
                      "writes."},
        {"", "", "44", "Unacknowledged Tag: 44 receives the 8-hour average of sensor 1 \"Stack\" (shift 2); choose "
                       "a tag nothing else writes."},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.message);
        ui::QtUi::ClearScript();
        ui::QtUi::Shown().clear();
        Get<QListWidget>("lstLimitSensor")->setCurrentRow(0);
        Get<QListWidget>("lstLimitSensor")->setCurrentRow(1);
        Type("txtAv8HrLimit", "9");
        Type("txtLowLimit", b.low);
        Type("txtLowActionLevel", b.action);
        Type("txtUnackTag", b.unack);
        ui::QtUi::SetNextAnswer(MsgAnswer::OK);
        Press(kLimitsPage, "Save");
        ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
        EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(), b.message);
        EXPECT_EQ(SensorLimits[2].Av8Hr, 1.5f);
        EXPECT_EQ(SensorLimits[2].LowLimit, 0.0f);
        EXPECT_EQ(SensorLimits[2].UnackTag, 0);
    }
    // The alarm tag moved away in the same save frees its old number for the other tag.
    ui::QtUi::Shown().clear();
    Type("txtAlarmTag", "13");
    Type("txtUnackTag", "12");
    Type("txtLowLimit", "19.5");
    Type("txtLowActionLevel", "");
    Press(kLimitsPage, "Save");
    EXPECT_TRUE(ui::QtUi::Shown().empty());
    EXPECT_EQ(SensorLimits[2].AlarmTag, 13);
    EXPECT_EQ(SensorLimits[2].UnackTag, 12);
    EXPECT_EQ(SensorLimits[2].LowActionLevel, 0.0f);
}

// The new boxes follow the limits in the keyboard order, each tag box before its Find.
TEST_F(LimitsTabTest, TheTabOrderRunsDownTheLimitsThenTheTags) {
    std::vector<QString> order;
    QWidget* w = Get<QLineEdit>("txtAv8HrLimit");
    for (int i = 0; i < 40 && order.size() < 10; ++i, w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == Page(kLimitsPage))
            order.push_back(w->objectName());
    EXPECT_EQ(order, (std::vector<QString>{"txtAv8HrLimit", "txtStelLimit", "txtCeilingLimit", "txtActionLevel",
                                           "txtLowLimit", "txtLowActionLevel", "txtAlarmTag", "cmdAlarmTag",
                                           "txtUnackTag", "cmdUnackTag"}));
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
