// The trend window in a running program: the main window's tick on a fake clock stores
// real minutes into a temporary store folder, and the trend window opened from the main
// window reads them back, follows the selection and the minutes, and prints.
#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/shift_events.h"
#include "db/minute_history.h"
#include "engine/limits.h"
#include "engine/runcontrol.h"
#include "support/logs.h"
#include "tests/fakes/time_zone.h"
#include "tests/ui/about/accessible.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/trend/trend_chart.h"
#include "ui/trend/trend_window.h"

namespace velmora::test {
namespace {

class TrendWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GeneralSetup.ScanRate = 5;
        GeneralSetup.Units = "ppm";
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.ClientName = "XYZ Corporation";
        SetPlaces();
        MaxSensorNumber = 2;
        RedimSensors();
        SizeLimits();
        for (int16_t n = 1; n <= 2; ++n) {
            Sensors[n].Enabled = 1;
            Sensors[n].ValueTag = n;
        }
        Sensors[1].Name = "CO Pump";
        Sensors[2].Name = "NH3 East";
        tags.input[0] = 4;
        tags.input[1] = 30;
        Shifts[1].Start = TimeSerial(7, 0, 0);
        Shifts[1].Stop = TimeSerial(15, 0, 0);

        frm = std::make_unique<ui::FrmMain>();
        seams = std::make_unique<ui::MainWindowSeams>(*frm);
        frm->SetMainForm();
        frm->ResetSensorList();
        trend = std::make_unique<ui::TrendWindow>(
            [this] { return ui::TrendSelection{frm->GetCurrentSensor(), frm->GetCurrentShift()}; });
        frm->Hooks().openTrend = [this] { trend->Open(); };
        frm->Hooks().selectionShown = [this] { trend->Refresh(); };
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void TearDown() override {
        EXPECT_EQ(ui::QtUi::Unscripted(), 0) << "a message box had no scripted answer";
        trend.reset();
        seams.reset();
        frm.reset();
    }

    // The main window's timer, once a second of the fake clock.
    void RunFor(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.AdvanceSeconds(1);
            frm->tmrGeneral_Timer();
        }
    }
    // 07:00, 07:01 stored; the ticks stop at 07:02:05 and come back at 07:04:05: the first
    // of them closes 07:02 (its readings were taken then), 07:03 has no row, 07:04 follows
    // at 07:05.
    void RunWithAGap() {
        RunFor(155); // 06:59:30 -> 07:02:05
        ASSERT_EQ(Shifts[1].Running, 1);
        clock.AdvanceSeconds(120);
        RunFor(60); // -> 07:05:05
    }
    ui::FrmTrend& Trend() {
        ui::FrmTrend* f = trend->Loaded();
        if (!f) throw std::runtime_error("the trend window is not loaded");
        return *f;
    }
    const TrendSeries& Shown() { return Trend().Series(); }
    std::string Reports() const { return folder.path() + "/Velmora/Reports"; }

    ProgramStateReset state; // first made, last gone
    TempProgramFolder folder;
    FakeClock clock{MakeDate(2004, 3, 5, 6, 59, 30)};
    FakeTags tags;
    RecordingReporter reporter;
    FakePrinters printers;
    StoreShiftRestorer restorer;
    Seam<ShiftRestorer>::Guard restoring = Seam<ShiftRestorer>::Install(&restorer);
    std::unique_ptr<ui::FrmMain> frm;
    std::unique_ptr<ui::MainWindowSeams> seams;
    std::unique_ptr<ui::TrendWindow> trend;
};

TEST_F(TrendWindowTest, OptionsTrendShowsTheRunningShiftsMinutesAndTheFiguresOfTheRunningProgram) {
    RunWithAGap();
    frm->findChild<QAction*>(QStringLiteral("mnuOptionsTrend"))->trigger();
    ASSERT_TRUE(Trend().isVisible());
    EXPECT_EQ(Trend().windowTitle(), QStringLiteral("Trend - 1/ CO Pump - Shift 1"));

    const TrendSeries& t = Shown();
    EXPECT_EQ(t.occurrence.start, Shifts[1].StartTime);
    // 07:00..07:04: the minute in progress is not stored yet.
    ASSERT_EQ(t.Count(), 5u);
    const std::vector<double>& avg = t.lines[kLineMinuteAverage].values;
    EXPECT_TRUE(std::isnan(avg[3])) << "07:03 had no row and must stay a gap";
    for (size_t i : {0u, 1u, 2u, 4u})
        EXPECT_EQ(avg[i], 4.0) << i;
    // The standard figures by hand: four stored minutes of 4 ppm, the gap counting zero.
    EXPECT_DOUBLE_EQ(t.lines[kLineTwaSoFar].values[4], 16.0 / 480);
    EXPECT_DOUBLE_EQ(t.lines[kLineRollingStel].values[1], 8.0 / 15);
    EXPECT_DOUBLE_EQ(t.lines[kLineRollingStel].values[4], 16.0 / 15);
    // The exponential figures recomputed from the history are the running program's own.
    EXPECT_EQ(static_cast<float>(t.lines[kLineExpAverage].values[4]), Sensors[1].Av8Hr[1]);
    EXPECT_EQ(static_cast<float>(t.lines[kLineExpStel].values[4]), Sensors[1].Stel[1][0]);

    // The next minute stored while the window is open is in it; the clock's new minute
    // alone (before its scan) changes nothing but the range.
    RunFor(60); // 07:06:05
    ASSERT_EQ(Shown().Count(), 6u);
    EXPECT_EQ(Shown().lines[kLineMinuteAverage].values[5], 4.0);
    EXPECT_EQ(static_cast<float>(Shown().lines[kLineExpAverage].values[5]), Sensors[1].Av8Hr[1]);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(TrendWindowTest, ADoubleClickOpensTheSensorAndTheWindowFollowsTheSelection) {
    RunFor(95); // 07:01:05: 07:00 stored
    QListWidget* list = frm->findChild<QListWidget*>(QStringLiteral("lstSensor"));
    const QRect line = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    // The double click's closing release: without it QTest keeps the button held for every
    // later test in the process, and their mouse moves become drags.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, line.center());
    ASSERT_NE(trend->Loaded(), nullptr);
    ASSERT_TRUE(Trend().isVisible());
    EXPECT_EQ(Shown().sensor, 2);
    ASSERT_EQ(Shown().Count(), 1u);
    EXPECT_EQ(Shown().lines[kLineMinuteAverage].values[0], 30.0);

    list->setCurrentRow(0);
    EXPECT_EQ(Shown().sensor, 1);
    EXPECT_EQ(Shown().lines[kLineMinuteAverage].values[0], 4.0);
    EXPECT_EQ(Trend().windowTitle(), QStringLiteral("Trend - 1/ CO Pump - Shift 1"));

    // Closed, it reads nothing; opened again it is the same window, up to date.
    ui::FrmTrend* first = trend->Loaded();
    ASSERT_TRUE(PressAccessible(first, QStringLiteral("Close")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isVisible(); }));
    RunFor(60);
    EXPECT_EQ(Shown().Count(), 1u);
    frm->findChild<QAction*>(QStringLiteral("mnuOptionsTrend"))->trigger();
    EXPECT_EQ(trend->Loaded(), first);
    EXPECT_EQ(Shown().Count(), 2u);
}

TEST_F(TrendWindowTest, AWiderAndTallerWindowGoesToTheChartAndTheButtonsStayInside) {
    trend->Open();
    ui::FrmTrend& w = Trend();
    QWidget* chart = w.findChild<QWidget*>(QStringLiteral("picTrend"));
    QWidget* close = w.findChild<QWidget*>(QStringLiteral("cmdClose"));
    const QSize before = chart->size();
    w.resize(w.size() + QSize(300, 200));
    EXPECT_EQ(chart->size(), before + QSize(300, 200));
    EXPECT_TRUE(w.rect().contains(close->geometry()));
    w.resize(w.minimumSize());
    EXPECT_TRUE(w.rect().contains(close->geometry()));
    EXPECT_TRUE(w.rect().contains(chart->geometry()));
}

TEST_F(TrendWindowTest, HoverAndScreenReadersGetTheMinutesValues) {
    SensorLimits[1].Av8Hr = 5;
    SensorLimits[1].Stel = 12.5f;
    RunWithAGap();
    trend->Open();
    ui::TrendChart* chart = Trend().findChild<ui::TrendChart*>(QStringLiteral("picTrend"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Trend()));
    const QRectF plot = chart->PlotRect();
    // The mouse goes to the trend window itself: a move by cursor position would reach the
    // main window under it just as well, the offscreen screen having no stacking order.
    const auto moveOverMinute = [&](int i) {
        const double x = plot.left() + (i + 0.5) * plot.width() / 481;
        const QPoint atChart(static_cast<int>(x), static_cast<int>(plot.center().y()));
        QTest::mouseMove(Trend().windowHandle(), chart->mapTo(&Trend(), atChart));
    };
    moveOverMinute(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Hovered() == 1; })) << chart->Hovered();
    EXPECT_EQ(Trend().ValueText().toStdString(), Shown().ValueText(1));
    EXPECT_TRUE(Trend().ValueText().startsWith(QStringLiteral("07:01  Minute average 4.00 ppm"))) << Trend().ValueText().toStdString();
    moveOverMinute(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Hovered() == 3; })) << chart->Hovered();
    EXPECT_TRUE(Trend().ValueText().startsWith(QStringLiteral("07:03  Minute average: no reading")));
    QAccessibleInterface* line = FindAccessible(&Trend(), QAccessible::StaticText, QStringLiteral("Minute values"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Description), Trend().ValueText());
    // Past the last stored minute there is nothing to show.
    moveOverMinute(30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->Hovered() == -1; })) << chart->Hovered();

    QAccessibleInterface* a = FindAccessible(&Trend(), QAccessible::Chart, QStringLiteral("Trend chart"));
    ASSERT_NE(a, nullptr);
    const QString value = a->text(QAccessible::Value);
    EXPECT_TRUE(value.startsWith(QStringLiteral("Latest 07:04  Minute average 4.00 ppm"))) << value.toStdString();
    EXPECT_TRUE(value.contains(QStringLiteral("8-h TWA so far (sum/480) 0.03 ppm"))) << value.toStdString();
    EXPECT_TRUE(value.endsWith(QStringLiteral("Limits: 8-h limit 5.00 ppm, STEL limit 12.50 ppm."))) << value.toStdString();
    EXPECT_EQ(a->text(QAccessible::Description), value);
    for (const char* caption : {"Print", "Save as PDF", "Close"})
        EXPECT_NE(FindAccessible(&Trend(), QAccessible::Button, QString::fromLatin1(caption)), nullptr) << caption;
}

// With limits set the line under the chart runs to more lines: all of them show, between
// the chart and the buttons, down to the window's smallest size.
TEST_F(TrendWindowTest, TheReadingLineShowsWholeWithLimitsSetAtAnySize) {
    SensorLimits[1].Av8Hr = 5;
    SensorLimits[1].Stel = 12.5f;
    SensorLimits[1].Ceiling = 25;
    RunWithAGap();
    trend->Open();
    ui::FrmTrend& w = Trend();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* line = w.findChild<QLabel*>(QStringLiteral("lblTrendValue"));
    QWidget* chart = w.findChild<QWidget*>(QStringLiteral("picTrend"));
    QWidget* print = w.findChild<QWidget*>(QStringLiteral("cmdPrint"));
    ASSERT_TRUE(line && chart && print);
    ASSERT_TRUE(w.ValueText().contains(QStringLiteral("Ceiling"))) << w.ValueText().toStdString();
    for (const QSize size : {w.size(), w.minimumSize(), QSize(w.minimumWidth(), w.height())}) {
        w.resize(size);
        const QString at = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << at.toStdString();
        EXPECT_LE(chart->geometry().bottom(), line->geometry().top()) << at.toStdString();
        EXPECT_LT(line->geometry().bottom(), print->geometry().top()) << at.toStdString();
    }
}

TEST_F(TrendWindowTest, PrintWithoutAPrinterSavesAPdfAndSaveAsPdfWritesWhereTheUserSays) {
    const ScopedTimeZone utc("UTC");
    RunWithAGap();
    trend->Open();
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    QTest::mouseClick(Trend().findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    const std::string pdf = Reports() + "/2004-03-05 Shift 1 Sensor 1 Trend.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(), "There is no printer to print on: the trend was saved as\n" + pdf);
    const std::string printed = PdfText(pdf);
    for (const char* text : {"XYZ Corporation - Trend",
                             "Sensor 1 CO Pump, shift 1: Mar 05, 2004 07:00 +0000 to Mar 05, 2004 15:00 +0000, in "
                             "progress, as of",
                             "8-h TWA (sum/480) 0.03 ppm", "highest 15-min rolling mean 1.07 ppm ending 07:05 +0000",
                             "Exponential STEL (weight 1/15)", "07:00"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    EXPECT_NE(FileText(StatusLogPath).find("no default printer; the trend was saved as " + pdf), std::string::npos);
    // A second print is a second file, never over the first.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Trend().PrintClicked();
    EXPECT_TRUE(fs::exists(Reports() + "/2004-03-05 Shift 1 Sensor 1 Trend (2).pdf"));

    // A printer that takes the job gets the page and no PDF is left behind.
    printers.mode = FakePrinters::Mode::Prints;
    printers.paper = folder.path() + "/paper.pdf";
    EXPECT_TRUE(Trend().PrintClicked().printed);
    EXPECT_NE(PdfText(printers.paper).find("CO Pump"), std::string::npos);

    const std::string chosen = folder.path() + "/mine";
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(d)->accept();
    });
    QTest::mouseClick(Trend().findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
    EXPECT_NE(PdfText(chosen + ".pdf").find("Sensor 1 CO Pump, shift 1"), std::string::npos);

    // A file that cannot be written is said so, and nothing is left behind.
    const std::string nowhere = folder.path() + "/gone/trend.pdf";
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(nowhere));
        static_cast<QDialog*>(d)->accept();
    });
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Trend().PdfClicked();
    EXPECT_FALSE(fs::exists(nowhere));
    ASSERT_EQ(ui::QtUi::Shown().size(), 3u);
    EXPECT_EQ(ui::QtUi::Shown()[2].text.toStdString().rfind("The trend could not be saved as " + nowhere + ".", 0), 0u);
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0].rfind("frmTrend.cmdPdf, Line: 0, Error: ", 0), 0u) << reporter.texts[0];
}

} // namespace
} // namespace velmora::test
