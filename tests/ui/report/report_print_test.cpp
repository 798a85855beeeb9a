// Printing the shown report: pages as text with the footer on every page, the default
// printer when there is one, a PDF in the store folder's Reports folder otherwise (and
// when printing fails), the automatic print at a shift's end, and the export.
#include <QAccessible>
#include <QFileDialog>
#include <QTableView>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <limits>

#include "db/seal.h"
#include "engine/runcontrol.h"
#include "support/logs.h"
#include "tests/fakes/time_zone.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/panel3d.h"
#include "ui/report/report_export.h"

namespace velmora::test {
namespace {

using ReportPrintTest = ReportTest;

// The fallback folder for printed reports: the Reports folder inside the store folder, which sits
// under the temporary program folder.
std::string Reports(const TempProgramFolder& f) {
    return f.path() + "/Velmora/Reports";
}

// The printed lines of a PDF page text without the empty lines pdftotext adds.
std::vector<std::string> Printed(const std::string& text) {
    // Trims trailing spaces and form feeds from each line, then leading ones, and drops lines left
    // empty, so "  \fSensor1: CO Pump   " becomes "Sensor1: CO Pump".
    std::vector<std::string> lines;
    for (std::string l : SplitLines(text)) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\f'))
            l.pop_back();
        const size_t first = l.find_first_not_of(" \f");
        if (first != std::string::npos) lines.push_back(l.substr(first));
    }
    return lines;
}

// The fixture's printers start in None mode, so pressing Print has no printer and writes a PDF
// instead.
TEST_F(ReportPrintTest, WithoutAPrinterTheReportBecomesAPdfAndTheLogSaysWhere) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    const std::string shiftLine = "Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. 23:00Hrs";

    // The answer is scripted before the click because the message box runs while the click is
    // handled; an unanswered box would fail the Unscripted check in TearDown.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    QTest::mouseClick(Find<QPushButton>("cmdPrint"), Qt::LeftButton);
    ASSERT_EQ(Listing(Reports(folder)), std::vector<std::string>{"2004-03-05 Shift 2.pdf"});
    const std::string pdf = Reports(folder) + "/2004-03-05 Shift 2.pdf";
    // The user who pressed Print is told where the pages went.
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(),
              "There is no printer to print on: the report was saved as\n" + pdf);
    const std::vector<std::string> printed = Printed(PdfText(pdf));
    // Every row of the grid as text (the empty rows leave no text), then the footer.
    std::vector<std::string> expected;
    // The expected page is built the same way Printed reads it: each grid row loses its leading
    // spaces and blank rows are dropped, then the single footer with page 1 follows.
    for (const std::string& row : Rows()) {
        const size_t first = row.find_first_not_of(' ');
        if (first != std::string::npos) expected.push_back(row.substr(first));
    }
    expected.push_back("VelmoraII Shift Report - " + shiftLine + " - Page 1");
    EXPECT_EQ(printed, expected);
    // 36 rows are 4 heading lines, 3 sensors times kRecordLines (10), and a blank line plus the
    // seal line: 4 + 30 + 2.
    EXPECT_EQ(Rows().size(), 36u);

    const std::string log = FileText(StatusLogPath);
    // Exactly one newline means the print wrote one log line and nothing else.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("cmdPrint: no default printer; the shift report was saved as " + pdf),
              std::string::npos)
        << log;

    // The same report printed again is a second record, not a replacement.
    const std::string first = FileText(pdf);
    // Called directly, PrintReport shows no box here: no answer is scripted, and TearDown would
    // count an unanswered one.
    Frm().PrintReport();
    // The second file gets " (2)"; it sorts first because after "Shift 2" a space comes before the
    // period.
    EXPECT_EQ(Listing(Reports(folder)),
              (std::vector<std::string>{"2004-03-05 Shift 2 (2).pdf", "2004-03-05 Shift 2.pdf"}));
    // The first PDF must be byte for byte what it was before the second print.
    EXPECT_EQ(FileText(pdf), first);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(ReportPrintTest, APrinterGetsThePagesAndAFailingOneLeavesAPdf) {
    StoreOccurrence(1, MakeDate(2004, 3, 5, 7, 0, 0), MakeDate(2004, 3, 5, 15, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);

    // Prints mode hands out a printer writing to printers.paper, so success means the pages appear
    // in that file.
    printers.mode = FakePrinters::Mode::Prints;
    printers.paper = folder.path() + "/paper.pdf";
    const ui::PrintOutcome printed = Frm().PrintReport();
    EXPECT_TRUE(printed.printed);
    EXPECT_EQ(printed.pdf, "");
    EXPECT_NE(PdfText(printers.paper).find("Sensor3: Inlet"), std::string::npos);
    // A successful print creates neither the Reports folder nor the status log.
    EXPECT_FALSE(fs::exists(Reports(folder)));
    EXPECT_FALSE(fs::exists(StatusLogPath));

    // Fails mode aims the printer at a folder that does not exist, so printing fails and the
    // fallback PDF and log line must appear.
    printers.mode = FakePrinters::Mode::Fails;
    const ui::PrintOutcome failed = Frm().PrintReport();
    EXPECT_FALSE(failed.printed);
    EXPECT_EQ(failed.pdf, Reports(folder) + "/2004-03-05 Shift 1.pdf");
    EXPECT_NE(PdfText(failed.pdf).find("Sensor3: Inlet"), std::string::npos);
    const std::string log = FileText(StatusLogPath);
    EXPECT_NE(log.find("PrintReport: printing to the default printer failed; the shift report was saved as " +
                       failed.pdf),
              std::string::npos)
        << log;
}

TEST_F(ReportPrintTest, ALongReportCarriesTheFooterWithItsNumberOnEveryPage) {
    // 40 sensors give 4 + 40 × 10 + 2 = 406 rows, enough to need several pages.
    MaxSensorNumber = 40;
    RedimSensors();
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    ASSERT_EQ(Rows().size(), 4u + 10u * 40u + 2u);
    // With no printer the outcome carries the path of the saved PDF.
    const std::string pdf = Frm().PrintReport().pdf;
    const std::string text = PdfText(pdf);
    std::vector<std::string> pages;
    std::string page;
    // Text is cut at each form feed; anything after the last form feed is not counted as a page.
    for (char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    ASSERT_GE(pages.size(), 2u) << text;
    size_t sensors = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::vector<std::string> lines = Printed(pages[i]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "VelmoraII Shift Report - Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. "
                                "23:00Hrs - Page " +
                                    std::to_string(i + 1));
        // A line starting with "Sensor" counts once per sensor across all pages, so a heading
        // dropped or split at a page break changes the total of 40.
        for (const std::string& l : lines)
            sensors += l.rfind("Sensor", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(sensors, 40u); // no line lost at a page break
}

// The run control ends a shift with automatic printing on.
class AutoPrintTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Shift 3 runs from 22:00 to 06:00, crossing midnight, with automatic printing on.
        GeneralSetup.AutoPrint = 1;
        Shifts[3].Start = TimeSerial(22, 0, 0);
        Shifts[3].Stop = TimeSerial(6, 0, 0);
    }
    // Installs the window as the shift report printer so the run control's print at a shift's end
    // reaches it; the guard removes it when the fixture ends.
    Seam<ShiftReportPrinter>::Guard printing = Seam<ShiftReportPrinter>::Install(&window);
};

TEST_F(AutoPrintTest, TheNightShiftEndingAtSixPrintsTheDayItStarted) {
    // StoreOccurrence leaves the shift stopped, so the lines below mark it running again with its
    // times, and the clock at 06:01 is past the 06:00 stop.
    StoreOccurrence(3, MakeDate(2004, 3, 5, 22, 0, 0), MakeDate(2004, 3, 6, 6, 0, 0));
    Shifts[3].Running = 1;
    Shifts[3].WasRunning = 1;
    Shifts[3].StartTime = MakeDate(2004, 3, 5, 22, 0, 0);
    Shifts[3].StopTime = MakeDate(2004, 3, 6, 6, 0, 0);
    clock.Set(2004, 3, 6, 6, 1);

    Shift_CheckRun();

    EXPECT_EQ(Shifts[3].Running, 0);
    // After the automatic print the report window is no longer loaded.
    EXPECT_EQ(window.Loaded(), nullptr);
    // The PDF is named after the day the shift started, 03-05, not the day it ended; the ledger
    // file sits beside it.
    ASSERT_EQ(Listing(Reports(folder)),
              (std::vector<std::string>{"2004-03-05 Shift 3.pdf", "ShiftReports.txt"}));
    // The ledger beside it says the report was due and then made, and where it went.
    const std::string ledger = FileText(Reports(folder) + "/ShiftReports.txt");
    // Both ledger lines carry the clock time 06:01:00: first "due", then "made" with the saved
    // path.
    EXPECT_NE(
        ledger.find("2004-03-06 06:01:00 due shift 3 of 2004-03-05\n2004-03-06 06:01:00 made shift 3 of "
                    "2004-03-05: saved as " +
                    Reports(folder) + "/2004-03-05 Shift 3.pdf\n"),
        std::string::npos)
        << ledger;
    const std::string text = PdfText(Reports(folder) + "/2004-03-05 Shift 3.pdf");
    EXPECT_NE(text.find("Shift3: Mar 05, 2004. 22:00Hrs to Mar 06, 2004. 06:00Hrs - Page 1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Sensor3: Inlet"), std::string::npos);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(AutoPrintTest, TheEndedShiftIsPrintedFromTheStoreFolderWhileTheUserLooksElsewhere) {
    StoreOccurrence(3, MakeDate(2004, 3, 5, 22, 0, 0), MakeDate(2004, 3, 6, 6, 0, 0));
    // The user has the window open on another day, shift and folder, with the calendar up.
    window.Open(MakeDate(2004, 2, 1, 0, 0, 0), 1);
    // A report path elsewhere must not move the automatic print out of the store folder's Reports
    // folder.
    GeneralSetup.ReportPath = "/elsewhere";
    QTest::mouseClick(Find<QPushButton>("cmdDate"), Qt::LeftButton);
    // QPointer turns null when its widget is deleted, letting the test see the window and calendar
    // go without keeping dangling pointers.
    QPointer<ui::FrmReport> userWindow(window.Loaded());
    QPointer<ui::FrmCalendar> calendar(Frm().Calendar());
    ASSERT_FALSE(calendar.isNull());

    window.PrintShiftReport(3, MakeDate(2004, 3, 5));

    EXPECT_EQ(window.Loaded(), nullptr);
    // The user's window may be deleted only once events run, so the test waits for its pointer to
    // clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return userWindow.isNull(); }));
    EXPECT_TRUE(calendar.isNull());
    const std::string text = PdfText(Reports(folder) + "/2004-03-05 Shift 3.pdf");
    EXPECT_NE(text.find("Sensor2: NH3 East"), std::string::npos) << text;
    // The next opening starts afresh.
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 3);
    EXPECT_EQ(Rows().size(), 36u);
}

TEST_F(AutoPrintTest, NothingIsPrintedWithAutoPrintOff) {
    // With AutoPrint off the shift still ends, but no Reports folder is made and no window is
    // loaded.
    GeneralSetup.AutoPrint = 0;
    Shifts[3].Running = 1;
    Shifts[3].WasRunning = 1;
    Shifts[3].StartTime = MakeDate(2004, 3, 5, 22, 0, 0);
    clock.Set(2004, 3, 6, 6, 1);
    Shift_CheckRun();
    EXPECT_EQ(Shifts[3].Running, 0);
    EXPECT_FALSE(fs::exists(Reports(folder)));
    EXPECT_EQ(window.Loaded(), nullptr);
}

TEST(ReportCsv, ValuesReadBackAsTheStoredFloatsAndTimesAreIsoOrEmpty) {
    // UTC makes every time stamp end in +00:00 regardless of the machine's zone.
    const ScopedTimeZone utc("UTC");
    ReportRecord r;
    r.shift = 2;
    r.start = MakeDate(2004, 3, 5, 15, 0, 0);
    r.stop = MakeDate(2004, 3, 5, 23, 0, 0);
    r.sensorNo = 7;
    // A comma and quotes in the name force a quoted cell with each quote doubled.
    r.sensorName = "Pit, \"deep\"";
    r.min = 1.0f / 3.0f;
    r.minTime = 0;
    // FLT_MAX, the smallest denormal, one third, -0.0 and 1e-7 test that each value survives being
    // written as text and read back.
    r.max = FLT_MAX;
    r.maxTime = MakeDate(2004, 3, 5, 16, 7, 0);
    r.av8Hr = std::nextafter(0.0f, 1.0f);
    r.stel = {0.1f, -0.0f, 123456.79f, 1e-7f};
    r.stelTime = {MakeDate(2004, 3, 5, 15, 59, 0), 0, 0, 0};
    const std::string row = ui::CsvRow(r, "ppb");
    EXPECT_EQ(row.substr(0, row.find(",0.33")),
              "2,2004-03-05T15:00:00+00:00,2004-03-05T23:00:00+00:00,7,\"Pit, \"\"deep\"\"\",ppb");
    // The value fields, split after the quoted name.
    std::vector<std::string> f;
    // Skipping past the first "ppb," lands on the value fields; the quoted name contains no
    // "ppb,".
    std::string rest = row.substr(row.find("ppb,") + 4);
    rest.erase(rest.find("\r\n"));
    std::istringstream in(rest);
    for (std::string v; std::getline(in, v, ',');)
        f.push_back(v);
    // getline gives no field for a trailing empty cell, so resizing to 13 (min, its time, max, its
    // time, av8Hr, four STEL value and time pairs) fills those in as empty strings.
    f.resize(13);
    EXPECT_EQ(std::strtof(f[0].c_str(), nullptr), r.min);
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(std::strtof(f[2].c_str(), nullptr), r.max);
    EXPECT_EQ(f[3], "2004-03-05T16:07:00+00:00");
    EXPECT_EQ(std::strtof(f[4].c_str(), nullptr), r.av8Hr);
    for (size_t k = 0; k < 4; ++k) {
        const float back = std::strtof(f[5 + 2 * k].c_str(), nullptr);
        // memcmp rather than == so -0.0f must keep its sign; == would accept 0.0f.
        EXPECT_EQ(std::memcmp(&back, &r.stel[k], sizeof back), 0) << f[5 + 2 * k];
    }
    // Field 6 is the first STEL time; field 8, the second, stays empty because its stored time is
    // 0.
    EXPECT_EQ(f[6], "2004-03-05T15:59:00+00:00");
    EXPECT_EQ(f[8], "");
}

TEST_F(ReportPrintTest, ExportWritesEveryRecordAndACancelLeavesNoFile) {
    const ScopedTimeZone utc("UTC");
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    const std::string csv = folder.path() + "/out.csv";
    ASSERT_TRUE(ui::ExportCsv(csv, Frm().Records(), "ppb"));
    const std::vector<std::string> lines = SplitLines(FileText(csv));
    // ExportCsv alone writes the header and the three records; the seal line comes only through
    // the menu export.
    ASSERT_EQ(lines.size(), 4u);
    // SplitLines keeps the '\r', so adding '\n' gives back the header with its CRLF ending.
    EXPECT_EQ(lines[0] + "\n", ui::CsvHeader().substr(0, ui::CsvHeader().size() - 2) + "\r\n");
    // Sensor 3 in shift 2 has base 3 + 0.1 × 2 = 3.2: minimum 3.2 at start + 21 minutes (15:21)
    // and maximum 32.
    EXPECT_EQ(lines[3].rfind(
                  "2,2004-03-05T15:00:00+00:00,2004-03-05T23:00:00+00:00,3,Inlet,ppb,3.2,2004-03-05T15:21:00+00:00,32,",
                  0),
              0u)
        << lines[3];

    // A cancelled export leaves an earlier file as it was and makes no new one.
    std::vector<ReportRecord> many(600, Frm().Records()[0]);
    // The callback returns false, which both exports treat as a cancel.
    const auto cancel = [](size_t, size_t) { return false; };
    EXPECT_FALSE(ui::ExportCsv(csv, many, "ppb", cancel));
    // The cancelled CSV export leaves the earlier four-line file untouched.
    EXPECT_EQ(SplitLines(FileText(csv)).size(), 4u);
    const std::string pdf = folder.path() + "/out.pdf";
    EXPECT_FALSE(ui::ExportPdf(pdf, Frm().Model().Lines(), cancel));
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_TRUE(ui::ExportPdf(pdf, Frm().Model().Lines()));
    EXPECT_NE(PdfText(pdf).find("Sensor1: CO Pump"), std::string::npos);
}

TEST_F(ReportPrintTest, FileExportSavesTheShownReportWhereTheUserSays) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 2);
    const std::string target = folder.path() + "/shift2";
    std::string offered;
    // The dialog's handling is queued before the menu is triggered, because the dialog's exec
    // blocks until it is accepted.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        offered = d->directory().absolutePath().toStdString();
        d->selectNameFilter(QStringLiteral("CSV file (*.csv)"));
        // A name without extension plus the CSV filter yields target + ".csv".
        d->selectFile(QString::fromStdString(target));
        static_cast<QDialog*>(d)->accept();
    });
    Find<QAction>("mnuFileExport")->trigger();
    const std::vector<std::string> lines = SplitLines(FileText(target + ".csv"));
    EXPECT_EQ(lines.size(), 5u); // the header, three records, the seal line
    EXPECT_TRUE(ui::QtUi::Shown().empty());
    // Never the program folder, which an installed program cannot write.
    EXPECT_NE(offered, folder.path());

    // A file that cannot be written is not passed over in silence.
    const std::string nowhere = folder.path() + "/gone/shift2.pdf";
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        offered = d->directory().absolutePath().toStdString();
        d->selectFile(QString::fromStdString(nowhere));
        static_cast<QDialog*>(d)->accept();
    });
    // The folder exists when chosen; the zero-delay timer removes it once the event loop runs, so
    // the write fails.
    fs::create_directory(folder.path() + "/gone");
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    // The folder vanishes after it was chosen.
    QTimer::singleShot(0, [&] { fs::remove_all(folder.path() + "/gone"); });
    Find<QAction>("mnuFileExport")->trigger();
    EXPECT_FALSE(fs::exists(nowhere));
    // The dialog now opens on folder.path(), where the previous CSV export went.
    EXPECT_EQ(offered, folder.path()); // where the last export went
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(
        ui::QtUi::Shown()[0].text.toStdString().rfind("The report could not be saved as " + nowhere + ".", 0),
        0u);
    // The reporter records the menu handler's name along with the failure.
    EXPECT_TRUE(reporter.Contains("frmReport.mnuFileExport.Click"));
}

// The window, the paper, the PDF and the CSV all end with the one line naming the seal
// of the occurrence as stored: the same line, after every record.
TEST_F(ReportPrintTest, EveryFormOfTheReportEndsWithTheSealOfItsOccurrence) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    StoreOccurrence(1, start, MakeDate(2004, 3, 5, 15, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    const SealRef seal = SealOfOccurrence(1, start);
    ASSERT_GT(seal.no, 0);
    const std::string line = "Records sealed: " + SealText(seal);
    const std::vector<std::string> rows = Rows();
    // Rows end with a blank line and then the seal line, after 4 heading lines and 3 records of
    // kRecordLines each.
    ASSERT_EQ(rows.size(), 4 + 3 * kRecordLines + 2);
    EXPECT_EQ(rows[rows.size() - 2], "");
    EXPECT_EQ(rows.back(), line);

    // On paper and in the PDF: the last line before the page's footer.
    const auto lastPrinted = [](const std::string& pdf) {
        std::vector<std::string> lines = Printed(PdfText(pdf));
        while (!lines.empty() && lines.back().rfind("VelmoraII Shift Report - ", 0) == 0)
            lines.pop_back();
        return lines.empty() ? std::string() : lines.back();
    };
    printers.mode = FakePrinters::Mode::Prints;
    printers.paper = folder.path() + "/paper.pdf";
    ASSERT_TRUE(Frm().PrintReport().printed);
    EXPECT_EQ(lastPrinted(printers.paper), line);

    for (const char* type : {".pdf", ".csv"}) {
        const std::string target = folder.path() + "/exported" + type;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(QString::fromStdString(target));
            static_cast<QDialog*>(d)->accept();
        });
        // The chosen file's extension decides whether the menu export writes a PDF or a CSV.
        Find<QAction>("mnuFileExport")->trigger();
        ASSERT_TRUE(fs::exists(target)) << type;
        if (std::string(type) == ".pdf") {
            EXPECT_EQ(lastPrinted(target), line);
        } else {
            const std::vector<std::string> csv = SplitLines(FileText(target));
            // Header, three records and the seal line; the '\r' left by SplitLines is why the
            // comparison adds "\r".
            ASSERT_EQ(csv.size(), 1 + 3 + 1u);
            EXPECT_EQ(csv.back(), line + "\r");
        }
    }
    // gtest streams the message only on failure, so front() is read only when the list is not
    // empty.
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// Screen readers and black-box tests reach every control under its caption.
TEST_F(ReportPrintTest, EveryControlIsReachableThroughAccessibility) {
    StoreOccurrence(2, MakeDate(2004, 3, 5, 15, 0, 0), MakeDate(2004, 3, 5, 23, 0, 0));
    window.Open(MakeDate(2004, 3, 5, 0, 0, 0), 1);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&Frm());
    ASSERT_NE(root, nullptr);
    std::map<std::string, QAccessibleInterface*> byName;
    // Each named element is mapped once; emplace keeps the first found for a duplicate name.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (!a) return;
        byName.emplace(a->text(QAccessible::Name).toStdString(), a);
        // The grid's cells are read below, after the report has changed.
        if (a->role() == QAccessible::Table) return;
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(root);
    for (const char* name : {"Set Date", "Set Path", "Print", "Close", "Shift 1", "Shift 4", "Shift report"})
        EXPECT_TRUE(byName.count(name)) << name;

    QAccessibleInterface* shift2 = byName["Shift 2"];
    ASSERT_NE(shift2, nullptr);
    EXPECT_EQ(shift2->role(), QAccessible::Button);
    EXPECT_FALSE(shift2->state().checked);
    // The window was opened on shift 1, so Shift 1 starts checked; pressing Shift 2 moves the
    // check and the selected shift.
    EXPECT_TRUE(byName["Shift 1"]->state().checked);
    ASSERT_NE(shift2->actionInterface(), nullptr);
    shift2->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(shift2->state().checked);
    EXPECT_FALSE(byName["Shift 1"]->state().checked);
    EXPECT_EQ(Frm().SelectedShift(), 2);

    // The grid's rows read as table cells.
    QAccessibleInterface* grid = byName["Shift report"];
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(grid->tableInterface()->rowCount(), 36);
    // Row 3 is the fourth line of 36, the shift line of the newly selected shift 2.
    QAccessibleInterface* cell = grid->tableInterface()->cellAt(3, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(),
              "Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. 23:00Hrs");

    // A panel nobody clicks is plain text under its caption.
    QAccessibleInterface* logo = QAccessible::queryAccessibleInterface(Find<ui::Panel3D>("pnlVelmoraII"));
    // The logo panel takes no clicks, so it reads as static text under its caption.
    EXPECT_EQ(logo->role(), QAccessible::StaticText);
    EXPECT_EQ(logo->text(QAccessible::Name).toStdString(), "VelmoraII");
}

} // namespace
} // namespace velmora::test
