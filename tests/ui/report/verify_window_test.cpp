// File > Verify Records: the report window runs the verify tool on the folder it shows,
// as a process of its own, and shows its lines, its progress and what the run came to.
// The tool here is a stand-in shell script written by each test beside the "executable"
// (the test's program folder): it prints the lines it is given, a pause apart, and ends
// as told, so every way a real run can end is played without store files to check.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/ui/access/access_fixture.h"
#include "ui/report/frm_verify.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

const std::string kPass1 =
    "PASS Vl2026_01.mdb: 44,640 minutes, 2026-01-01 00:00 to 2026-01-31 23:59, seals 1\u201352,311";
const std::string kPass2 =
    "PASS Vl2026_02.mdb: 40,320 minutes, 2026-02-01 00:00 to 2026-02-28 23:59, seals 52,312\u201399,020";
const std::string kPass3 =
    "PASS vl2026_03.MDB: 44,580 minutes, 2026-03-01 00:00 to 2026-03-31 23:59, seals 99,021\u2013151,200";
const std::string kFail2 = "FAIL Vl2026_02.mdb: minute 2026-02-05 07:03 of sensor 4 altered after seal 4,211";
const std::string kUnsealed1 = "UNSEALED Vl2026_01.mdb: written before records were sealed";

// How the stand-in ends.
const char* const kExit0 = "exit 0";
const char* const kExit1 = "exit 1";
const char* const kExit2 = "exit 2";
const char* const kKilled = "kill -KILL $$"; // dies by a signal, as a crash does, without a core file

class VerifyWindowTest : public AccessTest {
  protected:
    void SetUp() override {
        AccessTest::SetUp();
        // Three month files, one in other letters; the rest of the folder is not counted.
        for (const char* name : {"Vl2026_01.mdb", "Vl2026_02.mdb", "vl2026_03.MDB", "Notes.txt", "Vl2026_04.mdb.bak"})
            std::ofstream(Store() + "/" + name) << "x";
        fs::create_directory(Store() + "/Vl_old.mdb"); // a folder, not a file
        report.Open(clock.Now(), 1);
    }
    void TearDown() override {
        report.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccessTest::TearDown();
    }

    std::string Store() const { return folder.path() + "/Velmora"; }
    std::string Tool() const { return ui::VerifyToolPath().toStdString(); }
    std::string RunsFile() const { return folder.path() + "/runs"; }

    // The stand-in: notes each start with its arguments, prints `lines` `pause` seconds
    // apart, then runs `end`.
    void WriteTool(const std::vector<std::string>& lines, const std::string& end, double pause = 0.02) {
        std::ofstream out(Tool());
        out << "#!/bin/sh\n"
            << "printf '%s\\n' \"$*\" >> '" << RunsFile() << "'\n";
        for (const std::string& line : lines)
            out << "printf '%s\\n' '" << line << "'\nsleep " << pause << "\n";
        out << end << "\n";
        out.close();
        ::chmod(Tool().c_str(), 0755);
    }

    // The starts the stand-in noted, one line each.
    std::vector<std::string> Runs() const {
        std::vector<std::string> runs;
        std::ifstream in(RunsFile());
        for (std::string line; std::getline(in, line);)
            runs.push_back(line);
        return runs;
    }

    QAction* VerifyItem() { return In<QAction>(report.Loaded(), "mnuFileVerify"); }
    ui::FrmVerify* Window() { return report.Loaded() ? report.Loaded()->Verify() : nullptr; }

    // Chooses File > Verify Records and waits for the check to end.
    ui::FrmVerify* VerifyToTheEnd() {
        VerifyItem()->trigger();
        ui::FrmVerify* w = Window();
        if (!w) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Running(); }, 10000)) << "the check did not end";
        return w;
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }
};

TEST_F(VerifyWindowTest, EachWayTheToolEndsIsShownForWhatItIsNeverAsSuccessWhenItIsNot) {
    using O = VerifyOutcome;
    struct Case {
        const char* what;
        bool tool; // false: no tool beside the program
        std::vector<std::string> lines;
        const char* end;
        O outcome;
        std::string result;
        const char* progress;
    };
    const std::string fail = kFail2.substr(5);
    const Case cases[] = {
        {"every file passes", true, {kPass1, kPass2, kPass3, "3 files checked: all passed"}, kExit0,
         O::AllVerified, "All records verified: 3 store files passed", "3 of 3 files checked"},
        {"an old file is unsealed", true, {kUnsealed1, kPass2, kPass3, "3 files checked: 2 passed, 1 unsealed"},
         kExit0, O::AllVerified,
         "All sealed records verified: 2 store files passed; 1 was written before records were sealed "
         "(UNSEALED) and cannot be proven unaltered",
         "3 of 3 files checked"},
        {"a file fails", true, {kPass1, kFail2, kPass3, "3 files checked: 1 failed"}, kExit1, O::FailureFound,
         "A failure was found: " + fail, "3 of 3 files checked"},
        {"a FAIL line, then status 0", true, {kPass1, kFail2, kPass3}, kExit0, O::FailureFound,
         "A failure was found: " + fail, "3 of 3 files checked"},
        {"the tool cannot check", true, {"velmora-verify: cannot read the folder: Permission denied"}, kExit2,
         O::CouldNotRun, "The check could not run: velmora-verify: cannot read the folder: Permission denied",
         "0 of 3 files checked"},
        {"status 0 with no file checked", true, {"0 files checked"}, kExit0, O::CouldNotRun,
         "The check could not run: velmora-verify checked no store file (0 files checked)",
         "0 of 3 files checked"},
        {"the tool crashes", true, {kPass1}, kKilled, O::CouldNotRun,
         "The check could not run: velmora-verify crashed after 1 of 3 store files", "1 of 3 files checked"},
        {"no tool beside the program", false, {}, kExit0, O::CouldNotRun,
         "The check could not run: velmora-verify was not found beside the program (" + Tool() + ")",
         "0 of 3 files checked"},
    };
    for (const Case& c : cases) {
        fs::remove(RunsFile());
        fs::remove(Tool());
        if (c.tool) WriteTool(c.lines, c.end);
        ui::FrmVerify* w = VerifyToTheEnd();
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
        EXPECT_EQ(w->Run().Outcome(), c.outcome) << c.what;
        EXPECT_EQ(w->ResultText().toStdString(), c.result) << c.what;
        EXPECT_EQ(w->LinesText().toStdString(), Joined(c.lines)) << c.what;
        EXPECT_EQ(w->ProgressText().toStdString(), c.progress) << c.what;
        // The result is what a screen reader reads out too.
        EXPECT_EQ(In<QLabel>(w, "lblResult")->accessibleName(), w->ResultText()) << c.what;
        // The tool was given the folder the report window shows, once.
        EXPECT_EQ(Runs(), c.tool ? std::vector<std::string>{Store()} : std::vector<std::string>{}) << c.what;
        QTest::mouseClick(In<QPushButton>(w, "cmdClose"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Window(), nullptr) << c.what;
    }
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(VerifyWindowTest, TheScanKeepsTickingWhileASlowCheckShowsItsLinesAsTheyCome) {
    WriteTool({kPass1, kPass2, kPass3}, kExit0, 1.0);
    int ticksWhileChecking = 0;
    QPointer<ui::FrmVerify> w;
    QObject::connect(frm->GeneralTimer(), &QTimer::timeout, [&] {
        if (w && w->Running()) ++ticksWhileChecking;
    });
    frm->GeneralTimer()->setInterval(100);
    frm->GeneralTimer()->start();

    VerifyItem()->trigger();
    w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Running()); // the menu returned while the tool runs
    // The first file's line and count show before the tool is done with the others.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->ProgressText() == "1 of 3 files checked"; }, 5000));
    EXPECT_EQ(w->LinesText().toStdString(), kPass1);
    EXPECT_TRUE(w->Running());
    EXPECT_EQ(w->ResultText(), "Checking the store files...");

    // Asking again while it runs shows the running check; no second tool starts.
    VerifyItem()->trigger();
    EXPECT_EQ(Window(), w.data());
    EXPECT_EQ(report.Loaded()->findChildren<ui::FrmVerify*>().size(), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Running(); }, 10000));
    frm->GeneralTimer()->stop();
    EXPECT_GE(ticksWhileChecking, 10) << "the scan cycle stood still while the tool ran";
    EXPECT_EQ(Panel("pnlScanTime")->Caption(), "Ready");
    EXPECT_EQ(w->Run().Outcome(), VerifyOutcome::AllVerified);
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(VerifyWindowTest, ClosingEitherWindowStopsARunningCheck) {
    const std::string pidFile = folder.path() + "/pid";
    const std::vector<std::pair<const char*, std::function<void(ui::FrmVerify*)>>> closings = {
        {"Close", [](ui::FrmVerify* w) { QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton); }},
        {"Escape", [](ui::FrmVerify* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"the report window closes", [this](ui::FrmVerify*) { report.CloseFrmReport(); }},
    };
    for (const auto& [how, close] : closings) {
        if (!report.Loaded()) report.Open(clock.Now(), 1);
        fs::remove(pidFile);
        // The tool's process becomes the long sleep, so its number is the one to watch.
        WriteTool({kPass1}, "echo $$ > '" + pidFile + "'\nexec sleep 30");
        VerifyItem()->trigger();
        QPointer<ui::FrmVerify> w = Window();
        ASSERT_NE(w, nullptr) << how;
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }, 5000))
            << how;
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        ASSERT_GT(pid, 0) << how;
        ASSERT_EQ(::kill(pid, 0), 0) << how << ": the tool is not running";

        close(w);
        // Gone at once, collected: no process left behind, nothing claimed for it.
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1) << how;
        EXPECT_EQ(errno, ESRCH) << how;
        if (w) {
            EXPECT_EQ(w->Run().Outcome(), VerifyOutcome::Running) << how;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << how;
    }
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

// A seal copied from a paper report: typed (or pasted whole) into the window, it is handed
// to the tool as --seal with the folder, and what the tool found of it is the result. A text
// that holds no seal runs nothing and says what to type. Enter checks what was typed.
TEST_F(VerifyWindowTest, ASealTypedFromAReportIsCheckedWithTheFolder) {
    const std::string held = "PASS seal 4,211 3f2a-9c1e-77b0-d402: held by Vl2026_01.mdb";
    const std::string gone =
        "FAIL seal 4,211 3f2a-9c1e-77b0-d402: no file holds it; the records it was printed for were altered";
    const std::string typed = "Records sealed: 4211 3f2a-9c1e-77b0-d402 (as stored at 07:04, shift still running)";
    const std::string seal = Store() + " --seal 4211 3f2a-9c1e-77b0-d402";
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> lines;
        const char* end;
        std::vector<std::string> runs;
        std::string result;
    };
    const Case cases[] = {
        {"the seal is held", typed, {kPass1, kPass2, kPass3, held}, kExit0, {Store(), seal},
         "All records verified: 3 store files passed; " + held.substr(5)},
        {"no file holds it", typed, {kPass1, kPass2, kPass3, gone}, kExit1, {Store(), seal},
         "A failure was found: " + gone.substr(5)},
        {"a file fails too", typed, {kPass1, kFail2, kPass3, gone}, kExit1, {Store(), seal},
         "A failure was found: " + kFail2.substr(5) + "; and " + gone.substr(5)},
        {"no seal typed", "4211", {kPass1, kPass2, kPass3}, kExit0, {Store()},
         "\"4211\" is not a seal: type its number, then its link of 16 hex digits (as in 4211 "
         "3f2a-9c1e-77b0-d402)."},
    };
    for (const Case& c : cases) {
        fs::remove(RunsFile());
        WriteTool(c.lines, c.end);
        ui::FrmVerify* w = VerifyToTheEnd(); // the plain check, as the window opens
        ASSERT_NE(w, nullptr) << c.what;
        auto* box = In<QLineEdit>(w, "txtSeal");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->accessibleName(), "Seal from a report");
        box->setFocus();
        QTest::keyClicks(box, QString::fromStdString(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Running(); }, 10000)) << c.what;
        EXPECT_EQ(Window(), w) << c.what << ": Enter closed the window";
        EXPECT_EQ(Runs(), c.runs) << c.what;
        EXPECT_EQ(w->ResultText().toStdString(), c.result) << c.what;
        EXPECT_EQ(In<QLabel>(w, "lblResult")->accessibleName(), w->ResultText()) << c.what;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(VerifyWindowTest, BelowLevelTwoTheItemAsksForTheLevelAndRunsNothing) {
    WriteTool({kPass1, kPass2, kPass3}, kExit0);
    struct Case {
        int16_t enabled, level;
        bool runs;
    };
    for (const Case c : {Case{1, 0, false}, Case{1, 1, false}, Case{1, 2, true}, Case{1, 3, true}, Case{0, 0, true}}) {
        const std::string what = "protection " + std::to_string(c.enabled) + ", level " + std::to_string(c.level);
        GeneralSetup.PasswordEnabled = c.enabled;
        CurrentPasswordLevel = c.level;
        SetPassword();
        fs::remove(RunsFile());
        ui::QtUi::Shown().clear();
        EXPECT_TRUE(VerifyItem()->isEnabled()) << what;
        if (!c.runs) ui::QtUi::SetNextAnswer(MsgAnswer::OK);
        ui::FrmVerify* w = VerifyToTheEnd();
        EXPECT_EQ(w != nullptr, c.runs) << what;
        EXPECT_EQ(Runs().size(), c.runs ? 1u : 0u) << what;
        if (c.runs) {
            EXPECT_TRUE(ui::QtUi::Shown().empty()) << what;
            if (w) {
                w->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            ASSERT_EQ(ui::QtUi::Shown().size(), 1u) << what;
            EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 2 Required") << what;
        }
    }
}

} // namespace
} // namespace velmora::test
