#include <gtest/gtest.h>

#include <QAccessible>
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
    EXPECT_EQ(ui::QtUi::Shown().size(), 1u);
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
    EXPECT_EQ(list->child(2)->text(QAccessible::Description), "Alarm");
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "");

    auto back = [&](int row) { return Grid().data(Grid().index(row - 1, 1), Qt::BackgroundRole); };
    auto note = [&](int row) {
        return Grid().data(Grid().index(row - 1, 1), Qt::AccessibleDescriptionRole).toString().toStdString();
    };
    EXPECT_EQ(back(1).value<QColor>(), ui::kWarningBack); // current value against the ceiling
    EXPECT_EQ(note(1), "Warning");
    EXPECT_FALSE(back(6).isValid()); // no 8-hour limit
    EXPECT_EQ(back(7).value<QColor>(), ui::kAlarmBack);
    EXPECT_EQ(note(7), "Alarm");

    // Back below the limit: still red while latched, plain once acknowledged.
    Sensors[3].Stel[1][0] = 1;
    Sensors[3].Current = 1;
    Alarms_Scan();
    Alarms_Minute();
    frm->UpdateSensorFrame();
    EXPECT_EQ(List()->item(2)->background().color(), ui::kAlarmBack);
    EXPECT_EQ(back(7).value<QColor>(), ui::kAlarmBack);
    EXPECT_FALSE(back(1).isValid());
    Action("mnuOptionsAcknowledge")->trigger();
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
    const QString gas = QString::fromStdString(AlarmStatusText());
    ASSERT_TRUE(gas.startsWith("ALARM: 1/ H2S Digester")) << gas.toStdString();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->geometry(), Panel("pnlBar")->geometry());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), gas);
    // Whole or shortened, the panel shows what the reading reached against which limit.
    const QString reached = gas.mid(gas.lastIndexOf(QChar(0x2265)));
    ASSERT_EQ(reached, QString::fromUtf8("\u2265 10.00"));
    EXPECT_TRUE(field->Caption().startsWith("ALARM: 1/") && field->Caption().endsWith(reached))
        << field->Caption().toStdString();
    EXPECT_EQ(field->toolTip(), gas);

    // With records not being stored either, both texts are read, the gas alarm first, and
    // the bar still shows the limit and since when.
    Display.StoreAlarm = "Records not stored since 07:12";
    DisplayOut().Changed();
    EXPECT_EQ(field->accessibleName(), gas + "  Records not stored since 07:12");
    EXPECT_TRUE(field->Caption().contains(reached) && field->Caption().endsWith("07:12"))
        << field->Caption().toStdString();

    // Latched while the reading falls back; the operator's acknowledgement clears it and
    // leaves the store alarm alone.
    Sensors[1].Current = 1;
    Alarms_Scan();
    frm->UpdateSensorFrame();
    EXPECT_TRUE(field->accessibleName().startsWith(gas));
    CurrentPasswordLevel = 2;
    Action("mnuOptionsAcknowledge")->trigger();
    EXPECT_EQ(field->accessibleName(), "Records not stored since 07:12");
    Display.StoreAlarm.clear();
    DisplayOut().Changed();
    EXPECT_FALSE(field->isVisible());
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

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
