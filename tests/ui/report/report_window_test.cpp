// The report window: what it reads from the store files for a shift and a day, the rows
// it shows, the calendar, "Set Path", reuse of the one window, report-only mode, resizing.
#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include "app/password.h"
#include "db/report_query.h"
#include "db/store_file.h"
#include "engine/runcontrol.h"
#include "support/report_date.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/panel3d.h"
#include "ui/report/frm_calendar.h"
#include "ui/twips.h"
#include "ui/wincolour.h"

namespace velmora::test {
namespace {

// Ten spaces: every figure line under a sensor's heading starts with them, so the expected rows
// below are built as kTen plus the text.
constexpr const char* kTen = "          ";

using ReportWindowTest = ReportTest;

// Three sensors of ten lines each make 30 record rows; with the four heading rows, an empty line
// and the seal line the grid holds 36.
TEST_F(ReportWindowTest, ShowsTheRecordsOfTheShiftThatStartedThatDayTenRowsEach) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    // Neither another shift of the same day nor the same shift of the next day belongs in it.
    StoreOccurrence(1, MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0));
    StoreOccurrence(2, MakeDate(2004, 3, 6, 15, 0, 0), MakeDate(2004, 3, 6, 23, 0, 0));
    // The saved report path points elsewhere, yet the window opened here shows the program's store
    // folder; the check after the rows proves that folder is then written back as the report path.
    GeneralSetup.ReportPath = "/somewhere/else";

    // Opened at 10:30 although shift 2 starts at 15:00: only the day and the shift number pick the
    // occurrence, not the time of day.
    window.Open(MakeDate(2004, 3, 5, 10, 30, 0), 2);

    EXPECT_EQ(Frm().DateText().toStdString(), "Friday, 05 Mar 2004");
    EXPECT_EQ(Frm().PathText().toStdString(), StoreFolder());
    EXPECT_EQ(Frm().SelectedShift(), 2);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 4u + 30u + 2u); // then an empty line and the seal line
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"VelmoraII - Shift Report", "XYZ Corporation", "",
                                        "Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. 23:00Hrs"}));
    // Sensor 3 of shift 2: base 3.2, minimum at 15:21, maximum at 15:33, STEL k at 15:00 + k h + 3 min.
    const std::string t = kTen;
    // Sensor n's block starts at row 4 + 10 × (n − 1), so sensor 3 fills rows 24 to 33: an empty
    // line, its heading, then eight figure lines.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 24, rows.begin() + 34),
              (std::vector<std::string>{
                  "", "Sensor3: Inlet", t + "Minimum = 3.20ppb at Mar 05, 2004. 15:21Hrs",
                  t + "Maximum = 32.00ppb at Mar 05, 2004. 15:33Hrs", t + "8 Hour Average = 6.40ppb",
                  t + "STEL Max 1 = 22.40ppb at Mar 05, 2004. 16:03Hrs",
                  t + "STEL Max 2 = 19.20ppb at Mar 05, 2004. 17:03Hrs",
                  t + "STEL Max 3 = 16.00ppb at Mar 05, 2004. 18:03Hrs",
                  t + "STEL Max 4 = 12.80ppb at Mar 05, 2004. 19:03Hrs",
                  t + "8-hour TWA, 15-min STEL: no minute history"}));
    // Only the sensor lines are bold; the heading is centred, the records are not.
    const auto& lines = Frm().Model().Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // (i − 4) % 10 == 1 marks the second line of each block, the "SensorN:" heading: rows 5,
        // 15 and 25. The range stops at 34, so the trailing empty and seal lines are never bold.
        EXPECT_EQ(lines[i].bold, i >= 4 && i < 34 && (i - 4) % 10 == 1) << i;
        // Row 2 is the empty spacer and stays left-aligned with the records.
        EXPECT_EQ(lines[i].centred, i == 0 || i == 1 || i == 3) << i;
    }
    // The folder shown was saved as the report path.
    GeneralSetup.ReportPath.clear();
    // The report path is cleared in memory and read back from the stored setup, so the assertion
    // sees what was persisted, not what is still held.
    OnStart2_GetGenSetup();
    EXPECT_EQ(GeneralSetup.ReportPath, StoreFolder());
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(ReportWindowTest, FindsTheMonthFileWhateverItsLetterCase) {
    StoreOccurrence(1, MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0));
    // Lower-case "vl" prefix and upper-case ".MDB": the lookup still finds March's file, shown by
    // the full 36-row report.
    fs::rename(MonthFile("2004_03"), StoreFolder() + "/vl2004_03.MDB");
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    EXPECT_EQ(Rows().size(), 4u + 30u + 2u);
}

TEST_F(ReportWindowTest, EveryReportWithoutRecordsLeavesTheFourHeadingRowsOnly) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    // A text file named as May's month file; opening it fails, which drives the "Store File Could
    // Not Be Read" case.
    std::ofstream(StoreFolder() + "/Vl2004_05.mdb")
        << "not a database at all, but long enough to be read as one";
    struct Case {
        const char* what;
        double date;
        int16_t shift;
        const char* row4;
        bool reported;
    };
    const Case cases[] = {
        {"a month without a store file", MakeDate(2004, 4, 5, 0, 0, 0), 2, "File Not Found", false},
        {"a shift without records that day", MakeDate(2004, 3, 5, 0, 0, 0), 3, "No Records Found", false},
        {"no shift selected", MakeDate(2004, 3, 5, 0, 0, 0), 0, "No Records Found", false},
        {"a damaged store file", MakeDate(2004, 5, 5, 0, 0, 0), 2, "Store File Could Not Be Read", true},
    };
    for (const Case& c : cases) {
        reporter.texts.clear();
        // A full report is opened before each case, so every case proves that the rows left over
        // from an earlier report are cleared, not merely that an empty window stays empty.
        window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
        ASSERT_EQ(Rows().size(), 36u) << c.what;
        window.Open(c.date, c.shift);
        EXPECT_EQ(Rows(),
                  (std::vector<std::string>{"VelmoraII - Shift Report", "XYZ Corporation", "", c.row4}))
            << c.what;
        // Only the damaged file goes to the error reporter; a missing file or missing records are
        // shown in row 4 alone.
        EXPECT_EQ(!reporter.texts.empty(), c.reported) << c.what;
        if (c.reported) {
            EXPECT_EQ(reporter.texts[0].rfind("UpdateReport, Line: 0, Error: ", 0), 0u);
        }
        // The selected shift follows the request even when nothing was found, shift 0 included.
        EXPECT_EQ(Frm().SelectedShift(), c.shift) << c.what;
    }
    // With shift 0 every panel is red and raised.
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 0);
    // Panels 0 to 3 are checked; with no shift chosen, none is shown as the sunken, selected one.
    for (int i = 0; i < 4; ++i) {
        auto* p = Find<ui::Panel3D>(QStringLiteral("pnlShift_%1").arg(i).toLatin1().constData());
        EXPECT_EQ(p->BackColor(), kColourRed);
        EXPECT_EQ(p->BevelOuter(), ui::Panel3D::Raised);
    }
}

// A Min_Time of 0 and a NULL Stel_4_Time are both treated as "no time", and a NULL name as empty
// text: the line ends right after "=" or ":".
TEST_F(ReportWindowTest, ARecordWithoutTimesShowsNothingAfterTheEqualsSign) {
    StoreOccurrence(1, MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0));
    RawDb(MonthFile("2004_03"), kStorePassword)
        .Exec(
            "UPDATE Store_Data SET Min_Time = 0, Stel_4_Time = NULL, Sensor_Name = NULL WHERE Sensor_No = 1");
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 36u);
    // Rows of sensor 1's block: 5 heading, 6 minimum, 7 maximum, 8 average, 9 to 12 STEL 1 to 4;
    // row 7 proves the untouched fields still print.
    EXPECT_EQ(rows[5], "Sensor1: ");
    EXPECT_EQ(rows[6], std::string(kTen) + "Minimum = ");
    EXPECT_EQ(rows[12], std::string(kTen) + "STEL Max 4 = ");
    EXPECT_EQ(rows[7], std::string(kTen) + "Maximum = 11.00ppb at Mar 05, 2004. 07:11Hrs");
}

TEST(ReportCriteria, NamesYearMonthDayAndShiftInPlainDecimals) {
    // 22:00 is dropped: only year, month and day of the date enter the query, each as a plain
    // decimal number.
    EXPECT_EQ(GetReportCriteria(2, MakeDate(2004, 3, 5, 22, 0, 0)),
              "SELECT * FROM Store_Data WHERE (Year(Start_Time) = 2004 AND Month(Start_Time) = 3 AND "
              "Day(Start_Time) = 5 AND Shift_No = 2);");
    // Shift 0 is not special-cased; it goes into the criteria like any other shift number.
    EXPECT_EQ(GetReportCriteria(0, MakeDate(1999, 12, 31, 0, 0, 0)),
              "SELECT * FROM Store_Data WHERE (Year(Start_Time) = 1999 AND Month(Start_Time) = 12 AND "
              "Day(Start_Time) = 31 AND Shift_No = 0);");
    // The file name is "VL", the year, an underscore, the two-digit month and ".mdb".
    EXPECT_EQ(ReportFileName(MakeDate(2004, 3, 5, 0, 0, 0)), "VL2004_03.mdb");
}

TEST_F(ReportWindowTest, TheReportDateIsReadBackFromItsLabel) {
    window.Open(MakeDate(2004, 3, 5, 10, 0, 0), 1);
    // The 10:00 time of day is not in the label, so the date read back is midnight of the same
    // day.
    EXPECT_EQ(Frm().GetReportDate(), MakeDate(2004, 3, 5));
    const std::pair<const char*, double> texts[] = {
        {"Thursday, 29 Feb 2024", MakeDate(2024, 2, 29)},
        {"01 Jan 2000", MakeDate(2000, 1, 1)},
        {"Monday, March 8, 2004", MakeDate(2004, 3, 8)},
    };
    for (const auto& [text, date] : texts)
        EXPECT_EQ(ParseReportDate(text), date) << text;
    // An empty text, a day the month lacks, an unknown month name and free text all throw VbError
    // rather than yielding a date.
    for (const char* bad : {"", "Friday, 31 Feb 2004", "Friday, 5 Foo 2004", "yesterday"})
        EXPECT_THROW(ParseReportDate(bad), VbError) << bad;
}

TEST_F(ReportWindowTest, TheCalendarOpensOnTheShownDayAndWantsADayBeforeOk) {
    // The record is on the 4th, so the report for the 5th starts empty and choosing the 4th later
    // yields the full 36 rows.
    StoreOccurrence(1, MakeDate(2004, 3, 4, 7, 0, 0), MakeDate(2004, 3, 4, 15, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 10, 0, 0), 1);
    ASSERT_EQ(Rows()[3], "No Records Found");

    QTest::mouseClick(Find<QPushButton>("cmdDate"), Qt::LeftButton);
    ui::FrmCalendar* cal = Frm().Calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->isVisible());
    EXPECT_FALSE(cal->isModal());
    EXPECT_EQ(cal->windowTitle().toStdString(), "Select a Date");
    EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2004, 3, 5));
    EXPECT_EQ(cal->LabelText().toStdString(), "Friday, 05 Mar 2004");

    // Another month: no day is chosen, and OK asks for one.
    cal->Calendar()->showNextMonth();
    // Moving to another month clears the chosen day, so the label is empty and OK has nothing to
    // apply.
    EXPECT_EQ(cal->LabelText().toStdString(), "");
    // Queues the answer for the next message box, so the information box below returns at once
    // instead of waiting for a click.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    QTest::mouseClick(cal->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(), "Please Select a Day");
    EXPECT_EQ(ui::QtUi::Shown()[0].title.toStdString(), "Report Date");
    EXPECT_EQ(ui::QtUi::Shown()[0].icon, QMessageBox::Information);
    // After the warning the calendar stays open and the report keeps its old date.
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(Frm().DateText().toStdString(), "Friday, 05 Mar 2004");

    // A day chosen: the report is rebuilt for it and the calendar closes.
    cal->Calendar()->setSelectedDate(QDate(2004, 3, 4));
    EXPECT_EQ(cal->LabelText().toStdString(), "Thursday, 04 Mar 2004");
    // The QPointer turns null once the calendar object is destroyed; its deletion comes after the
    // click, hence the wait below.
    QPointer<ui::FrmCalendar> gone(cal);
    QTest::mouseClick(cal->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(Frm().ReportDate(), MakeDate(2004, 3, 4));
    EXPECT_EQ(Frm().DateText().toStdString(), "Thursday, 04 Mar 2004");
    EXPECT_EQ(Rows().size(), 36u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
}

TEST_F(ReportWindowTest, SetPathReadsTheOtherFolderAtTheNextUpdateAndCancelChangesNothing) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    const std::string other = folder.path() + "/archive";
    fs::create_directory(other);
    // Moving the month file away leaves the store folder without it, so the first report says
    // "File Not Found".
    fs::rename(MonthFile("2004_03"), other + "/VL2004_03.mdb");
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    ASSERT_EQ(Rows()[3], "File Not Found");

    QString filter;
    QString startFolder;
    // The callback runs once the file dialog is up: it records the filter and start folder, then
    // picks the file in the other folder and accepts.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        filter = d->nameFilters().join(QLatin1Char(';'));
        startFolder = d->directory().absolutePath();
        d->selectFile(QString::fromStdString(other + "/VL2004_03.mdb"));
        static_cast<QDialog*>(d)->accept();
    });
    QTest::mouseClick(Find<QPushButton>("cmdPath"), Qt::LeftButton);
    // Both prefix spellings are listed, matching the case-insensitive lookup shown earlier.
    EXPECT_EQ(filter.toStdString(), "VelmoraII Store Files (VL*.mdb Vl*.mdb)");
    EXPECT_EQ(startFolder.toStdString(), StoreFolder());
    // The path shown becomes the folder of the chosen file, not the file itself.
    EXPECT_EQ(Frm().PathText().toStdString(), other);
    EXPECT_EQ(Rows()[3], "File Not Found"); // not rebuilt by "Set Path" itself

    // Clicking a shift panel rebuilds the report, and the 36 rows prove it now reads the month
    // file from the other folder.
    Find<ui::Panel3D>("pnlShift_1")->Click();
    EXPECT_EQ(Rows().size(), 36u);
    GeneralSetup.ReportPath.clear();
    OnStart2_GetGenSetup();
    EXPECT_EQ(GeneralSetup.ReportPath, other);

    // Cancel: the folder stays, nothing is reported.
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    QTest::mouseClick(Find<QPushButton>("cmdPath"), Qt::LeftButton);
    EXPECT_EQ(Frm().PathText().toStdString(), other);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});

    // "Reports" again: the same window, back on the program's store folder.
    ui::FrmReport* before = window.Loaded();
    window.Open(MakeDate(2004, 3, 6, 0, 0, 0), 3);
    EXPECT_EQ(window.Loaded(), before);
    EXPECT_EQ(Frm().PathText().toStdString(), StoreFolder());
    EXPECT_EQ(Frm().SelectedShift(), 3);
    EXPECT_EQ(Frm().DateText().toStdString(), "Saturday, 06 Mar 2004");
    EXPECT_EQ(Rows()[3], "File Not Found");
}

TEST_F(ReportWindowTest, ATickThatUnloadsTheWindowUnderItsFileDialogDoesNotPullItAway) {
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    QPointer<ui::FrmReport> frm(window.Loaded());
    // The automatic print comes while the user is choosing a folder.
    WhenModal<QFileDialog>([&](QFileDialog*) { window.PrintShiftReport(1, MakeDate(2004, 3, 5)); });
    QTest::mouseClick(Find<QPushButton>("cmdPath"), Qt::LeftButton);
    EXPECT_EQ(window.Loaded(), nullptr);
    // The form is deleted only once control gets back to the event loop, so the test waits for the
    // pointer to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm.isNull(); }));
}

TEST_F(ReportWindowTest, ReportOnlyModeClosesWithExitAndEndsTheProgram) {
    ReportOnlyMode = true;
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    QPushButton* close = Find<QPushButton>("cmdClose");
    EXPECT_EQ(close->text().toStdString(), "Exit");
    // A screen reader hears the caption the user sees.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name).toStdString(), "Exit");
    QPointer<ui::FrmReport> frm(window.Loaded());
    QTest::mouseClick(close, Qt::LeftButton);
    // One request to end the program per closing in report-only mode; it is counted rather than
    // carried out.
    EXPECT_EQ(endRequests, 1);
    EXPECT_EQ(window.Loaded(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm.isNull(); }));

    // The close box goes the same way.
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    // Closing through the window itself takes the same path as the Exit button: a second end
    // request.
    Frm().close();
    EXPECT_EQ(endRequests, 2);
    EXPECT_EQ(window.Loaded(), nullptr);

    // Outside report-only mode the window only goes away.
    ReportOnlyMode = false;
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    EXPECT_EQ(Find<QPushButton>("cmdClose")->text().toStdString(), "Close");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Find<QPushButton>("cmdClose"))
                  ->text(QAccessible::Name)
                  .toStdString(),
              "Close");
    QTest::mouseClick(Find<QPushButton>("cmdClose"), Qt::LeftButton);
    // Still 2: outside report-only mode closing unloads the window but asks for no end.
    EXPECT_EQ(endRequests, 2);
    EXPECT_EQ(window.Loaded(), nullptr);
}

// In report-only mode the report window is the program: a shift's end seen from the setup
// window (automatic printing on) prints in it and leaves it, and whatever unloads it ends
// the program, so no process runs on without a window.
TEST_F(ReportWindowTest, InReportOnlyModeTheProgramEndsWhenItsWindowGoes) {
    ReportOnlyMode = true;
    GeneralSetup.AutoPrint = 1;
    // Installs the report loader as the shift report printer for the guard's lifetime, so a
    // shift's end prints through this window.
    const Seam<ShiftReportPrinter>::Guard printing = Seam<ShiftReportPrinter>::Install(&window);
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    QPointer<ui::FrmReport> frm(window.Loaded());
    Shifts[1].Start = TimeSerial(7, 0, 0);
    Shifts[1].Stop = TimeSerial(15, 0, 0);
    Shifts[1].Running = Shifts[1].WasRunning = 1;
    Shifts[1].StartTime = MakeDate(2004, 3, 5, 7, 0, 0);
    // One minute past shift 1's 15:00 stop while it is still marked running, so the next check
    // sees the shift end.
    clock.Set(2004, 3, 5, 15, 1);

    Shift_CheckRun();

    // The automatic print leaves the same window loaded and visible and requests no end, unlike a
    // closing.
    EXPECT_EQ(window.Loaded(), frm.data());
    ASSERT_FALSE(frm.isNull());
    EXPECT_FALSE(frm->isHidden());
    EXPECT_EQ(endRequests, 0);
    // The report is written as a PDF named after the shift's day and number.
    EXPECT_TRUE(fs::exists(folder.path() + "/Velmora/Reports/2004-03-05 Shift 1.pdf"));

    window.Unload();
    EXPECT_EQ(endRequests, 1);
}

TEST_F(ReportWindowTest, TheCaptionAndSetupItemFollowThePasswordLevel) {
    // Counts the display-change notices reaching the main window, to check below that it still
    // gets one.
    CountingDisplay mainDisplay;
    ui::ReportDisplay display(window);
    GeneralSetup.PasswordEnabled = 1;
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    EXPECT_EQ(Frm().windowTitle().toStdString(), "Velmoraii Reporter - XYZ Corporation");
    EXPECT_FALSE(Find<QAction>("mnuOptionsPassSetup")->isVisible());

    CurrentPasswordLevel = 3;
    const int before = mainDisplay.changed;
    SetPassword();
    // At level 3 the caption lists every level reached, and the password setup item becomes
    // visible.
    EXPECT_EQ(Frm().windowTitle().toStdString(), "Velmoraii Reporter - XYZ Corporation (Level 1, 2 & 3)");
    EXPECT_TRUE(Find<QAction>("mnuOptionsPassSetup")->isVisible());
    EXPECT_EQ(mainDisplay.changed, before + 1); // the main window still hears of it
}

// An unattended station must drop its password level: a window the program loads by
// itself is no operator activity, the operator's "Reports" is.
TEST_F(ReportWindowTest, OnlyTheOperatorsOpeningRestartsThePasswordTimeOut) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordTimeOutEnabled = 1;
    CurrentPasswordLevel = 2;
    // Last activity is set nine minutes back before each way, so a restart shows as a jump to the
    // clock's current time.
    const double idleSince = clock.Now() - 9.0 / 1440;
    const double day = MakeDate(2004, 3, 5);
    const struct {
        const char* how;
        std::function<void()> act;
        bool restarts;
    } ways[] = {
        {"the automatic print at a shift's end", [&] { window.PrintShiftReport(1, day); }, false},
        {"Reports", [&] { window.Open(day, 1); }, true},
        {"Reports again on the open window", [&] { window.Open(day, 2); }, true},
        {"the automatic print over the open window", [&] { window.PrintShiftReport(2, day); }, false},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        LastActivityTime = idleSince;
        w.act();
        // Only the operator's "Reports" moves the activity time; the automatic prints leave it,
        // and the password level is unchanged either way.
        EXPECT_EQ(LastActivityTime, w.restarts ? clock.Now() : idleSince);
        EXPECT_EQ(CurrentPasswordLevel, 2);
    }
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(ReportWindowTest, ResizingKeepsTheMinimumAndTheGridFollowsTheWindow) {
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    ui::FrmReport& f = Frm();
    QWidget* surface = f.centralWidget();
    auto* grid = Find<QTableView>("spdReport");
    auto* print = Find<QPushButton>("cmdPrint");
    auto* close = Find<QPushButton>("cmdClose");
    const auto outerTwips = [&] {
        // The outer size in twips is the central widget's size plus 120 wide and 720 high.
        return QSize(ui::TwipsOf(surface->width()) + 120, ui::TwipsOf(surface->height()) + 720);
    };

    f.resize(f.width() + ui::Twips(1500), f.height() + ui::Twips(1500));
    // The grid's width settles once the resize is laid out, so it is polled; it must come within
    // 15 twips of the outer width minus 750.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(ui::TwipsOf(grid->width()) - (outerTwips().width() - 750)) <= 15; }))
        << ui::TwipsOf(grid->width()) << " twips wide in " << outerTwips().width();
    EXPECT_NEAR(ui::TwipsOf(grid->height()), outerTwips().height() - 3465, 15);
    // The buttons sit either side of the middle, 200 twips apart.
    EXPECT_NEAR(ui::TwipsOf(close->x() - (print->x() + print->width())), 200, 30);

    const int wide = grid->width();
    // 2000 twips is below the window's smallest size: the window stays at least 5000 twips each
    // way (15 allowed for rounding), so the grid ends near 5000 − 750 = 4250 twips wide.
    f.resize(ui::Twips(2000), ui::Twips(2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->width() < wide; })) << grid->width();
    EXPECT_GE(outerTwips().width(), 5000 - 15);
    EXPECT_GE(outerTwips().height(), 5000 - 15);
    EXPECT_NEAR(ui::TwipsOf(grid->width()), 5000 - 750, 30);
}

} // namespace
} // namespace velmora::test
