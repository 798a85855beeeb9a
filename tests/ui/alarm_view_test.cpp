#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QFontMetrics>
#include <QMenu>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/main/alarm_view.h"
#include "ui/main/frm_alarm_hold.h"
#include "ui/qt_ui.h"
#include "ui/main/frm_main.h"
#include "ui/twips.h"

namespace velmora::test {
namespace {

class AlarmViewTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-ack-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetProgramFolder(folder_);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
};

TEST_F(AlarmViewTest, OptionsAcknowledgeAlarmsClearsAtLevelTwo) {
    QAction* acknowledge = Action("mnuOptionsAcknowledge");
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_EQ(acknowledge->text(), "&Acknowledge Alarms");
    EXPECT_TRUE(Find<QMenu>("mnuOptions")->actions().contains(acknowledge));

    MakeSensors({{1, "H2S Digester"}}, 1);
    SizeLimits();
    SensorLimits[1].Ceiling = 10;
    Sensors[1].Current = 12;
    Alarms_Scan();
    Sensors[1].Current = 1;
    Alarms_Scan();
    ASSERT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);

    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 1;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    acknowledge->trigger();
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Alarm);

    CurrentPasswordLevel = 2;
    acknowledge->trigger();
    EXPECT_EQ(SensorAlarms[1].state, AlarmLevel::Normal);
    // What was acknowledged is said in a box shown from the event loop, never in the tick.
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    QApplication::processEvents();
    ASSERT_EQ(ui::QtUi::Shown().size(), 2u);
    EXPECT_EQ(ui::QtUi::Shown()[1].title, "Acknowledge Alarms");
    EXPECT_EQ(ui::QtUi::Shown()[1].text, "Acknowledged: 1/ H2S Digester Ceiling.");
}

TEST_F(AlarmViewTest, SensorLinesAndFigureCellsShowTheirStateInColourAndWords) {
    MakeSensors({{1, "CO Pump"}, {2, "NH3 Press"}, {3, "H2S Digester"}}, 3);
    MakeShift(1, 0, 23, true);
    Display.pnlShift[0].Selected = true;
    frm->ResetSensorList();
    SizeLimits();
    SensorLimits[2].Ceiling = 10;
    Sensors[2].Current = 6; // warning
    SensorLimits[3] = {.Stel = 10, .Ceiling = 100};
    Sensors[3].Stel[1][0] = 12;
    Sensors[3].Current = 60; // warning of its own
    Alarms_Scan();
    Alarms_Minute();
    List()->setCurrentRow(2);
    frm->UpdateSensorFrame();

    EXPECT_EQ(List()->item(0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(List()->item(1)->background().color(), ui::kWarningBack);
    EXPECT_EQ(List()->item(2)->background().color(), ui::kAlarmBack);
    EXPECT_EQ(List()->item(2)->text(), "3/ H2S Digester"); // the line's own text stays
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->childCount(), 3);
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "Warning");
    EXPECT_EQ(list->child(2)->text(QAccessible::Description), "Alarm, unacknowledged");
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "");

    auto back = [&](int row) { return Grid().data(Grid().index(row - 1, 1), Qt::BackgroundRole); };
    auto note = [&](int row) {
        return Grid().data(Grid().index(row - 1, 1), Qt::AccessibleDescriptionRole).toString().toStdString();
    };
    EXPECT_EQ(back(1).value<QColor>(), ui::kWarningBack); // current value against the ceiling
    EXPECT_EQ(note(1), "Warning");
    EXPECT_FALSE(back(6).isValid()); // no 8-hour limit
    EXPECT_EQ(back(7).value<QColor>(), ui::kAlarmBack);
    EXPECT_EQ(note(7), "Alarm, unacknowledged");

    // Back below the limit: still red while latched, plain once acknowledged.
    Sensors[3].Stel[1][0] = 1;
    Sensors[3].Current = 1;
    Alarms_Scan();
    Alarms_Minute();
    frm->UpdateSensorFrame();
    EXPECT_EQ(List()->item(2)->background().color(), ui::kAlarmBack);
    EXPECT_EQ(back(7).value<QColor>(), ui::kAlarmBack);
    EXPECT_EQ(note(7), "Returned, unacknowledged");
    EXPECT_FALSE(back(1).isValid());
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Action("mnuOptionsAcknowledge")->trigger();
    QApplication::processEvents();
    frm->UpdateSensorFrame();
    EXPECT_EQ(List()->item(2)->background().style(), Qt::NoBrush);
    EXPECT_FALSE(back(7).isValid());
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(AlarmViewTest, TheStatusBarNamesTheSensorsInAlarmUntilAcknowledged) {
    MakeSensors({{1, "H2S Digester"}}, 1);
    SizeLimits();
    SensorLimits[1].Ceiling = 10;
    Sensors[1].Current = 12;
    Alarms_Scan();
    frm->UpdateSensorFrame();
    ui::Panel3D* field = Panel("pnlStoreAlarm");
    const QString alarm = QString::fromStdString(AlarmStatusText());
    ASSERT_TRUE(alarm.startsWith("ALARM: 1/ H2S Digester")) << alarm.toStdString();
    // The alarms counted by state come first.
    const QString gas = QStringLiteral("1 active, 1 unacknowledged; ") + alarm;
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->geometry(), Panel("pnlBar")->geometry());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), gas);
    // The counts are shown whole; the bar has no room left for the alarm itself, which its
    // tooltip and the sensor's own line say.
    EXPECT_EQ(field->Caption(), "1 active, 1 unacknowledged");
    EXPECT_EQ(field->toolTip(), gas);

    // With records not being stored either, all texts are read, the gas alarms first; the
    // bar, short of room, shows the counts and since when records are not stored.
    Display.StoreAlarm = "Records not stored since 07:12";
    DisplayOut().Changed();
    EXPECT_EQ(field->accessibleName(), gas + "  Records not stored since 07:12");
    EXPECT_TRUE(field->Caption().startsWith("1 a") && field->Caption().contains("; Rec") &&
                field->Caption().endsWith("07:12"))
        << field->Caption().toStdString();

    // Shown while the reading falls back until acknowledged; the operator's
    // acknowledgement clears it and leaves the store alarm alone.
    Sensors[1].Current = 1;
    Alarms_Scan();
    frm->UpdateSensorFrame();
    EXPECT_TRUE(field->accessibleName().startsWith("1 unacknowledged; " + alarm)) << field->accessibleName().toStdString();
    CurrentPasswordLevel = 2;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Action("mnuOptionsAcknowledge")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(field->accessibleName(), "Records not stored since 07:12");
    Display.StoreAlarm.clear();
    DisplayOut().Changed();
    EXPECT_FALSE(field->isVisible());
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Held and unacknowledged sensors say so in words and shapes: the status bar counts them,
// the list's lines read their state to a screen reader, the unacknowledged badge blinks.
TEST_F(AlarmViewTest, ShelvingFromTheMenuAndEveryStateAtAGlance) {
    MakeSensors({{1, "H2S Digester"}, {2, "O2 Vessel"}, {3, "CO Boiler"}, {4, "NH3 Press"}}, 4);
    frm->ResetSensorList();
    SizeLimits();
    for (long n = 1; n <= 4; ++n)
        SensorLimits[n].Ceiling = 10;
    SensorLimits[2] = {.LowLimit = 19.5f};
    Sensors[1].Current = 12;
    Sensors[2].Current = 18;
    Sensors[3].Current = 12;
    Sensors[4].Current = 1;
    Alarms_Scan();
    ASSERT_EQ(AcknowledgeAlarmStates(2).acknowledged, 3);
    Sensors[1].Current = 1;
    Sensors[4].Current = 12;
    Alarms_Scan();
    Sensors[1].Current = 14; // active again, unacknowledged
    Sensors[4].Current = 1;  // returned, unacknowledged
    Alarms_Scan();
    ASSERT_EQ(TakeOutOfService(3, "removed for calibration", 3), "");

    // Options > Shelve Alarms on the selected sensor opens a window asking why and how long.
    CurrentPasswordLevel = 2;
    List()->setCurrentRow(1);
    Action("mnuOptionsShelve")->trigger();
    auto* window = frm->findChild<ui::FrmAlarmHold*>("frmShelve");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Reason()->accessibleName(), "Reason");
    EXPECT_EQ(window->Hours()->accessibleName(), "Hours");
    EXPECT_EQ(window->Hours()->maximum(), MaxShelveHours());
    // No reason: refused in a box, the window stays to be put right.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    window->findChild<QPushButton*>("cmdOK")->click();
    QApplication::processEvents();
    ASSERT_FALSE(ui::QtUi::Shown().empty());
    EXPECT_EQ(ui::QtUi::Shown().back().text, "Shelving needs a reason.");
    EXPECT_EQ(SensorAlarmState(2), AlarmState::ActiveAcknowledged);
    window->Reason()->setText("sensor head cleaning");
    window->Hours()->setValue(1);
    window->Minutes()->setValue(30);
    window->findChild<QPushButton*>("cmdOK")->click();
    QApplication::processEvents();
    EXPECT_EQ(SensorAlarmState(2), AlarmState::Shelved);
    EXPECT_EQ(frm->findChild<ui::FrmAlarmHold*>("frmShelve"), nullptr); // closed and gone

    frm->UpdateSensorFrame();
    EXPECT_EQ(Panel("pnlStoreAlarm")->accessibleName().section(';', 0, 0),
              "1 active, 2 unacknowledged, 1 shelved, 1 out of service");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> expected = {"Alarm, unacknowledged", "Shelved, 1 h 30 min left",
                                               "Out of service", "Returned, unacknowledged"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list->child(row)->text(QAccessible::Description).toStdString(), expected[static_cast<size_t>(row)]);
    EXPECT_TRUE(Frame()->title().endsWith("Shelved, 1 h 30 min left")) << Frame()->title().toStdString();

    // The unacknowledged lines' badge blinks with the timer; the held lines' badges stay.
    const auto picture = [&](int row) { return List()->item(row)->icon().pixmap(12).toImage(); };
    ui::BlinkUnacknowledged(*List(), false);
    const QImage off1 = picture(0), off4 = picture(3), shelved = picture(1);
    ui::BlinkUnacknowledged(*List(), true);
    EXPECT_NE(picture(0), off1);
    EXPECT_NE(picture(3), off4);
    EXPECT_EQ(picture(1), shelved);
    EXPECT_NE(shelved, picture(2)); // shelved and out of service differ in shape
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "Alarm, unacknowledged");
}

TEST(StatusAlarmText, ShortenedTextsKeepWhichSensorAndTheLimit) {
    // The status bar's alarm panel: bold, as wide as the shift hours' panel it covers.
    QFont bold = ui::FrmMain::BodyFont();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int width = ui::Twips(3570) - 6;
    const QString gas1 = QString::fromUtf8("ALARM: 1/ H2S Digester 8h avg 20.50 ppm \u2265 20.00");
    const QString gas2 = QString::fromUtf8("ALARM: 12/ O2 Lower Vessel STEL 3.10 % \u2265 2.50");
    const QString store = QStringLiteral("Records not stored since 00:21");
    const struct {
        QStringList texts;
        std::vector<std::pair<const char*, const char*>> ends; // each shown text's start and end
    } cases[] = {
        {{gas1}, {{"ALARM: 1/", "\u2265 20.00"}}},
        {{gas1, store}, {{"ALARM: 1/", "\u2265 20.00"}, {"Records", "00:21"}}},
        // The second alarm gives up its "ALARM: " for room.
        {{gas1, gas2}, {{"ALARM: 1/", "\u2265 20.00"}, {"12/", "\u2265 2.50"}}},
    };
    for (const auto& c : cases) {
        const QString whole = c.texts.join(QStringLiteral("; "));
        ASSERT_GT(metrics.horizontalAdvance(whole), width) << whole.toStdString(); // too long as it is
        const QString shown = ui::FitStatusTexts(whole, c.texts, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        const QStringList parts = shown.split(QStringLiteral("; "));
        ASSERT_EQ(parts.size(), static_cast<qsizetype>(c.ends.size())) << shown.toStdString();
        for (size_t i = 0; i < c.ends.size(); ++i) {
            const QString& part = parts[static_cast<qsizetype>(i)];
            EXPECT_TRUE(part.startsWith(QString::fromUtf8(c.ends[i].first)) &&
                        part.endsWith(QString::fromUtf8(c.ends[i].second)))
                << part.toStdString();
        }
    }
    // Room enough: the whole text, untouched.
    const QString whole = QStringList{gas1, store}.join(QStringLiteral("; "));
    EXPECT_EQ(ui::FitStatusTexts(whole, {gas1, store}, metrics, metrics.horizontalAdvance(whole)), whole);
}

} // namespace
} // namespace velmora::test
