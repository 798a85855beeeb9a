// The companion process: started with its arguments, started again after a pause that
// grows when it keeps ending, ended with SIGTERM (and SIGKILL when it will not go) when no
// longer wanted, when its command changes and at program end. The program is a stand-in
// shell script that notes each start's arguments and each SIGTERM in one file, in order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/companion.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/host/clstess_fixture.h"
#include "tests/support/scratch.h"

namespace velmora::test {
namespace {

// How the stand-in takes SIGTERM (set before it notes its start, so a SIGTERM sent once
// the start is noted finds it set), and what it does once started.
struct Behaviour {
    const char* trap;
    const char* body;
};
constexpr Behaviour kRuns{"trap 'echo term >> \"$NOTES\"; exit 0' TERM", "while :; do sleep 0.05; done"};
constexpr Behaviour kIgnoresTerm{"trap '' TERM", "while :; do sleep 0.05; done"};
constexpr Behaviour kFails{"", "exit 1"};

class CompanionTest : public ::testing::Test {
  protected:
    void WriteStandIn(const Behaviour& b) {
        std::ofstream out(Program());
        out << "#!/bin/sh\nNOTES='" << Notes() << "'\n" << b.trap << "\nprintf 'start' >> \"$NOTES\"\n"
            << "for a in \"$@\"; do printf ' [%s]' \"$a\" >> \"$NOTES\"; done\necho >> \"$NOTES\"\n"
            << b.body << "\n";
        out.close();
        ::chmod(Program().c_str(), 0755);
    }
    std::string Program() const { return dir / "velmora-sync"; }
    std::string Notes() const { return dir / "notes"; }
    // Whole lines only: a start is noted in pieces, and a half-written one counted as a
    // line would let the test signal the script in the middle of it.
    std::vector<std::string> NoteLines() const {
        std::vector<std::string> lines;
        std::ifstream in(Notes());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t from = 0;
        for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(text.substr(from, end - from));
        return lines;
    }
    CompanionCommand Command(std::vector<std::string> args) const { return {Program(), std::move(args)}; }
    // Polls at `now` until the process has ended and been noticed.
    bool EndNoticed(Companion& c, int64_t now) {
        return WaitUntil([&] {
            c.Poll(now);
            return c.Pid() < 0;
        });
    }
    static bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    ProgramStateReset state;
    RecordingReporter reporter;
    ScratchDir dir;
};

TEST_F(CompanionTest, StartsWithItsArgumentsAndIsEndedBySigtermWhenNoLongerWanted) {
    WriteStandIn(kRuns);
    Companion c("velmora-sync");
    c.Want(Command({"--store", "/data/Velmora", "--conninfo", "host=db1 dbname=records", "--station", "Plant A/ops01"}),
           1000);
    const pid_t pid = c.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return NoteLines().size() == 1; }));
    EXPECT_EQ(NoteLines()[0], "start [--store] [/data/Velmora] [--conninfo] [host=db1 dbname=records] [--station] "
                              "[Plant A/ops01]");
    c.Poll(1001);
    EXPECT_EQ(c.Pid(), pid); // still running: nothing started twice

    c.Want(std::nullopt, 1002);
    EXPECT_EQ(c.Pid(), -1);
    ASSERT_TRUE(WaitUntil([&] {
        c.Poll(1002);
        return c.Stopping() == 0;
    }));
    EXPECT_TRUE(Gone(pid));
    c.Poll(5000);
    EXPECT_EQ(c.Pid(), -1);
    EXPECT_EQ(NoteLines(), (std::vector<std::string>{NoteLines()[0], "term"}));
    EXPECT_TRUE(reporter.texts.empty()); // an asked-for end is no failure
}

TEST_F(CompanionTest, OneThatIgnoresSigtermIsKilledOnlyOnceItsGraceIsOver) {
    WriteStandIn(kIgnoresTerm);
    Companion c("velmora-sync");
    c.Want(Command({}), 1000);
    const pid_t pid = c.Pid();
    ASSERT_TRUE(WaitUntil([&] { return NoteLines().size() == 1; })); // the trap is set
    c.Want(std::nullopt, 1000);
    c.Poll(1000 + Companion::kStopGraceSeconds - 1);
    ::usleep(200 * 1000);
    c.Poll(1000 + Companion::kStopGraceSeconds - 1);
    EXPECT_EQ(c.Stopping(), 1u);
    EXPECT_FALSE(Gone(pid));
    ASSERT_TRUE(WaitUntil([&] {
        c.Poll(1000 + Companion::kStopGraceSeconds);
        return c.Stopping() == 0;
    }));
    EXPECT_TRUE(Gone(pid));
}

TEST_F(CompanionTest, OneThatKeepsEndingIsStartedAgainAfterAPauseThatDoublesUpToItsLongest) {
    WriteStandIn(kFails);
    Companion c("velmora-sync");
    int64_t now = 1000;
    c.Want(Command({"--once-more"}), now);
    std::vector<int64_t> pauses;
    for (int i = 0; i < 8; ++i) {
        ASSERT_GT(c.Pid(), 0) << i;
        ASSERT_TRUE(EndNoticed(c, now)) << i;
        const int64_t pause = c.NextStart() - now;
        pauses.push_back(pause);
        c.Poll(now + pause - 1);
        EXPECT_EQ(c.Pid(), -1) << "started before its pause was over";
        now += pause;
        c.Poll(now);
    }
    EXPECT_EQ(pauses, (std::vector<int64_t>{5, 10, 20, 40, 80, 160, 300, 300}));
    EXPECT_TRUE(reporter.Contains("velmora-sync ended unexpectedly (exit status 1); started again in 5 s"));
    EXPECT_TRUE(reporter.Contains("velmora-sync ended unexpectedly (exit status 1); started again in 300 s"));

    // A run that lasted counts as a good one: its end pauses the shortest time again.
    ASSERT_GT(c.Pid(), 0);
    ASSERT_TRUE(EndNoticed(c, now + Companion::kSteadyRunSeconds));
    EXPECT_EQ(c.NextStart() - (now + Companion::kSteadyRunSeconds), Companion::kFirstPauseSeconds);
}

TEST_F(CompanionTest, ANewCommandEndsTheOldProcessBeforeTheNewOneStarts) {
    WriteStandIn(kRuns);
    Companion c("velmora-sync");
    c.Want(Command({"--station", "A"}), 1000);
    const pid_t old = c.Pid();
    ASSERT_TRUE(WaitUntil([&] { return NoteLines().size() == 1; }));
    c.Want(Command({"--station", "B"}), 1000);
    ASSERT_TRUE(WaitUntil([&] {
        c.Poll(1000);
        return c.Pid() > 0;
    }));
    EXPECT_NE(c.Pid(), old);
    EXPECT_TRUE(Gone(old));
    ASSERT_TRUE(WaitUntil([&] { return NoteLines().size() == 3; }));
    EXPECT_EQ(NoteLines(), (std::vector<std::string>{"start [--station] [A]", "term", "start [--station] [B]"}));
    // The same command again changes nothing.
    const pid_t now = c.Pid();
    c.Want(Command({"--station", "B"}), 1001);
    EXPECT_EQ(c.Pid(), now);
}

TEST_F(CompanionTest, AtProgramEndEveryProcessIsGoneBeforeStopNowReturns) {
    WriteStandIn(kIgnoresTerm);
    Companion c("velmora-sync");
    c.Want(Command({"--station", "A"}), 1000);
    const pid_t first = c.Pid();
    ASSERT_TRUE(WaitUntil([&] { return NoteLines().size() == 1; }));
    c.Want(Command({"--station", "B"}), 1000); // the first ignores its SIGTERM
    c.StopNow(100);
    EXPECT_TRUE(Gone(first));
    EXPECT_EQ(c.Pid(), -1);
    EXPECT_EQ(c.Stopping(), 0u);
    c.Poll(99999); // and nothing starts again
    EXPECT_EQ(c.Pid(), -1);
}

TEST_F(CompanionTest, AMissingProgramIsReportedOnceAndLookedForAgainAfterItsPause) {
    Companion c("velmora-sync");
    c.Want(Command({}), 1000);
    c.Poll(1005);
    c.Poll(1015);
    EXPECT_EQ(c.Pid(), -1);
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0], "velmora-sync cannot be started: " + Program() + ": No such file or directory");
    WriteStandIn(kRuns);
    c.Poll(1035);
    EXPECT_GT(c.Pid(), 0);
}

} // namespace
} // namespace velmora::test
