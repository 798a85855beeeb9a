// Every ended shift gets its automatic report, once: a run killed while writing it, or
// stopped across the shift's end, leaves it owed, and the next start makes it late; a
// start after that makes nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/shift_events.h"
#include "support/logs.h"
#include "support/report_ledger.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/report/report_print_testing.h"

namespace velmora::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The night shift 22:00 to 06:00 with automatic printing on; its occurrence of 5 March is
// in the store. The program's runs are played as start-up plays them: the ledger begun,
// the first shift check, the owed reports; then checks at later minutes.
class LateReportTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        GeneralSetup.AutoPrint = 1;
        Shifts[3].Start = TimeSerial(22, 0, 0);
        Shifts[3].Stop = TimeSerial(6, 0, 0);
        StoreOccurrence(3, MakeDate(2004, 3, 5, 22, 0, 0), MakeDate(2004, 3, 6, 6, 0, 0));
    }

    // A new process: nothing of the run before is left in memory.
    void StartProgram() {
        for (int16_t s = 1; s <= 4; ++s) {
            Shifts[s].Running = Shifts[s].WasRunning = 0;
            Shifts[s].StartTime = Shifts[s].StopTime = 0;
        }
        const std::vector<OwedReport> owed = BeginReportLedger();
        CheckShiftRun();
        MakeLateReports(owed);
    }

    std::string Reports() const { return folder.path() + "/Velmora/Reports"; }
    std::vector<std::string> Pdfs() const {
        std::vector<std::string> pdfs;
        for (const std::string& name : Listing(Reports()))
            if (name.ends_with(".pdf")) pdfs.push_back(name);
        return pdfs;
    }
    std::string StatusLog() const { return FileText(StatusLogPath); }
    static constexpr const char* kLate = "Shift report of shift 3, 05/03/2004, is late";

    Seam<ShiftReportPrinter>::Guard printing = Seam<ShiftReportPrinter>::Install(&window);
};

TEST_F(LateReportTest, AProgramStoppedAcrossTheShiftEndMakesTheReportOnceAtTheNextStart) {
    clock.Set(2004, 3, 5, 23, 0);
    StartProgram(); // the occurrence is taken up
    ASSERT_EQ(Shifts[3].Running, 1);
    // Stopped at 05:30, started again at 07:10: the end at 06:01 was never seen.
    clock.Set(2004, 3, 6, 7, 10);
    StartProgram();

    ASSERT_EQ(Pdfs(), std::vector<std::string>{"2004-03-05 Shift 3.pdf"});
    const std::string text = PdfText(Reports() + "/2004-03-05 Shift 3.pdf");
    EXPECT_NE(text.find("Shift3: Mar 05, 2004. 22:00Hrs to Mar 06, 2004. 06:00Hrs"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Sensor3: Inlet"), std::string::npos) << text;
    EXPECT_EQ(Count(StatusLog(), kLate), 1u) << StatusLog();

    // Started again, and again: nothing more.
    clock.Set(2004, 3, 6, 8, 0);
    StartProgram();
    clock.Set(2004, 3, 6, 9, 0);
    StartProgram();
    EXPECT_EQ(Pdfs().size(), 1u);
    EXPECT_EQ(Count(StatusLog(), kLate), 1u) << StatusLog();
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(LateReportTest, OnlyAReportThatWasNotMadeIsOwed) {
    struct Case {
        const char* what;
        std::function<void()> run; // from a start at 23:00 to the next start
        size_t pdfsAfterRestart;
        size_t lateLines;
    };
    const std::vector<Case> cases{
        {"the end seen while running: printed then, not again",
         [this] {
             clock.Set(2004, 3, 6, 6, 1);
             CheckShiftRun();
             clock.Set(2004, 3, 6, 7, 0);
         },
         1, 0},
        {"stopped across the end with automatic printing switched off",
         [this] {
             GeneralSetup.AutoPrint = 0;
             clock.Set(2004, 3, 6, 7, 0);
         },
         0, 0},
        // Last: its end is played below.
        {"restarted inside the occurrence: it is not over, its end prints it",
         [this] { clock.Set(2004, 3, 6, 2, 0); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Reports());
        std::error_code ec;
        fs::remove(StatusLogPath, ec);
        GeneralSetup.AutoPrint = 1;
        clock.Set(2004, 3, 5, 23, 0);
        StartProgram();
        c.run();
        StartProgram();
        EXPECT_EQ(Pdfs().size(), c.pdfsAfterRestart);
        EXPECT_EQ(Count(StatusLog(), kLate), c.lateLines) << StatusLog();
    }
    // The restart inside the occurrence: its end prints it once, as usual.
    clock.Set(2004, 3, 6, 6, 1);
    CheckShiftRun();
    EXPECT_EQ(Pdfs(), std::vector<std::string>{"2004-03-05 Shift 3.pdf"});
}

// The process is killed while the report's PDF is being written: its pages are complete
// under the temporary name and it has not yet taken the report's name.
TEST_F(LateReportTest, AKillWhileWritingThePdfLeavesNoReportUnderItsNameAndTheRestartMakesItWhole) {
    MaxSensorNumber = 120;
    RedimSensors();
    StoreOccurrence(3, MakeDate(2004, 3, 5, 22, 0, 0), MakeDate(2004, 3, 6, 6, 0, 0));
    clock.Set(2004, 3, 5, 23, 0);
    StartProgram();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::report_print_testing::SetBeforePdfTakesNameHook([] { ::kill(::getpid(), SIGKILL); });
        clock.Set(2004, 3, 6, 6, 1);
        CheckShiftRun();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-write";
    // Nothing under a report's name, part of one under a temporary name; the ledger says
    // the report was due and not made.
    EXPECT_EQ(Pdfs(), std::vector<std::string>{});
    const std::vector<std::string> left = Listing(Reports());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0].starts_with(kPartialPdfPrefix)) << left[0];
    const std::string ledger = FileText(ReportLedgerPath());
    EXPECT_NE(ledger.find(" due shift 3 of 2004-03-05\n"), std::string::npos) << ledger;
    EXPECT_EQ(ledger.find(" made "), std::string::npos) << ledger;

    clock.Set(2004, 3, 6, 6, 3);
    StartProgram();
    ASSERT_EQ(Listing(Reports()), (std::vector<std::string>{"2004-03-05 Shift 3.pdf", "ShiftReports.txt"}));
    const std::string text = PdfText(Reports() + "/2004-03-05 Shift 3.pdf");
    EXPECT_NE(text.find("Sensor3: Inlet"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_EQ(Count(StatusLog(), kLate), 1u) << StatusLog();

    clock.Set(2004, 3, 6, 6, 30);
    StartProgram();
    EXPECT_EQ(Pdfs().size(), 1u);
    EXPECT_EQ(Count(StatusLog(), kLate), 1u) << StatusLog();
}

// A report that failed outright (no printer, and no room for the PDF: files may not grow
// past 8 KiB while the shift ends) is owed as well.
TEST_F(LateReportTest, AReportThatFailedIsMadeAtTheNextStart) {
    clock.Set(2004, 3, 5, 23, 0);
    StartProgram();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{8192, before.rlim_max};
    auto* const signalBefore = std::signal(SIGXFSZ, SIG_IGN); // a write past it fails instead
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    clock.Set(2004, 3, 6, 6, 1);
    CheckShiftRun();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signalBefore);
    ASSERT_EQ(Pdfs(), std::vector<std::string>{});
    ASSERT_FALSE(reporter.texts.empty()); // the failed PDF was reported
    EXPECT_EQ(FileText(ReportLedgerPath()).find(" made "), std::string::npos);

    clock.Set(2004, 3, 6, 6, 5);
    StartProgram();
    EXPECT_EQ(Pdfs(), std::vector<std::string>{"2004-03-05 Shift 3.pdf"});
    EXPECT_EQ(Count(StatusLog(), kLate), 1u) << StatusLog();
}

TEST(ShiftReportLedger, ALineCutShortIsPassedOverAndDoesNotSwallowTheNext) {
    ProgramStateReset state;
    TempProgramFolder folder;
    FakeClock clock{MakeDate(2004, 3, 6, 6, 1, 0)};
    fs::create_directories(ReportsFolder());
    {
        std::ofstream out(ReportLedgerPath(), std::ios::binary);
        out << "2004-03-05 23:00:00 start\n2004-03-05 23:00:00 open shift 3 of 2004-03-05\n"
               "2004-03-06 06:01:00 made shift 3 of 2004-03-0";
    }
    ASSERT_TRUE(AppendLedger(LedgerEvent::Due, 1, MakeDate(2004, 3, 6)));
    const std::vector<LedgerEntry> entries = ReadLedger();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].event, LedgerEvent::Open);
    EXPECT_EQ(entries[1].day, MakeDate(2004, 3, 5));
    EXPECT_EQ(entries[2].event, LedgerEvent::Due);
    EXPECT_EQ(entries[2].shift, 1);
    EXPECT_EQ(entries[2].day, MakeDate(2004, 3, 6));
}

} // namespace
} // namespace velmora::test
