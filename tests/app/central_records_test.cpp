// Central records in the running program: velmora-sync runs while they are on, with the
// settings' arguments, and follows a change of them; the status file, written here on the
// fake clock, is read once a minute and turned into the status bar's line and the status
// log's lines, each said once.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/central_records.h"
#include "engine/central_setup.h"
#include "engine/central_status.h"
#include "tests/app/app_fixture.h"
#include "tests/fakes/time_zone.h"

namespace velmora::test {
namespace {

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CentralRecordsTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Notes each start's arguments and each SIGTERM (its trap set first), then runs
        // until told to end.
        std::ofstream out(SyncProgramPath());
        out << "#!/bin/sh\nNOTES='" << Notes() << "'\ntrap 'echo term >> \"$NOTES\"; exit 0' TERM\n"
            << "printf 'start' >> \"$NOTES\"\n"
            << "for a in \"$@\"; do printf ' [%s]' \"$a\" >> \"$NOTES\"; done\necho >> \"$NOTES\"\n"
            << "while :; do sleep 0.05; done\n";
        out.close();
        ::chmod(SyncProgramPath().c_str(), 0755);
    }
    static std::string Notes() { return ProgramFolder() + "/notes"; }
    // Whole lines only: a start is noted in pieces, and a half-written one counted as a
    // line would let the test signal the script in the middle of it.
    static std::vector<std::string> NoteLines() {
        std::vector<std::string> lines;
        std::ifstream in(Notes());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t from = 0;
        for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(text.substr(from, end - from));
        return lines;
    }
    static void TurnOn() {
        CentralSetup = {1, "records", "Plant A/ops01"};
        CentralSetupChanged();
    }
    void WriteStatus(const std::string& behindSince, const std::string& lastError = {}) {
        std::string error;
        ASSERT_TRUE(WriteCentralStatus(CentralStatusPath(),
                                       {FormatUtcInstant(clock.Utc() - 60), behindSince, lastError,
                                        FormatUtcInstant(clock.Utc())},
                                       error))
            << error;
    }
    std::string MinutesAgo(int minutes) const { return FormatUtcInstant(clock.Utc() - minutes * 60); }
    // The lines the status log got about central records.
    std::vector<std::string> CentralLines() const {
        std::vector<std::string> lines;
        for (const std::string& t : reporter.texts)
            if (t.find("entral records") != std::string::npos || t.rfind("velmora-sync", 0) == 0) lines.push_back(t);
        return lines;
    }
};

TEST_F(CentralRecordsTest, TheCompanionRunsWithTheSettingsFollowsAChangeAndEndsWhenTurnedOffOrAtTheEnd) {
    const std::string folder = ProgramFolder();
    CentralSetup = {1, "records", "Plant A/ops01"};
    StartCentralRecords();
    ASSERT_TRUE(WaitUntil([] { return NoteLines().size() == 1; }));
    EXPECT_EQ(NoteLines()[0], "start [--store] [" + folder + "/Velmora] [--conninfo] [service=records] [--station] "
                              "[Plant A/ops01] [--status] [" + folder + "/VelmoraII.central]");

    // A new connection: the old companion is ended, one with the new one started.
    CentralSetup.Connection = "host=db2 dbname=records";
    CentralSetupChanged();
    ASSERT_TRUE(WaitUntil([&] {
        TmrGeneral_Tick();
        return NoteLines().size() == 3;
    })) << ::testing::PrintToString(NoteLines()) << ::testing::PrintToString(reporter.texts);
    EXPECT_EQ(NoteLines()[1], "term");
    EXPECT_NE(NoteLines()[2].find("[--conninfo] [host=db2 dbname=records]"), std::string::npos);

    // Killed from outside: started again after its pause, by the ticks.
    const pid_t killed = CentralSyncPid();
    ::kill(killed, SIGKILL);
    ASSERT_TRUE(WaitUntil([&] {
        clock.AdvanceSeconds(1);
        TmrGeneral_Tick();
        return CentralSyncPid() > 0 && CentralSyncPid() != killed;
    }));
    EXPECT_TRUE(reporter.Contains("velmora-sync ended unexpectedly (ended by signal 9 (SIGKILL)); started again in 5 s"));
    ASSERT_TRUE(WaitUntil([] { return NoteLines().size() == 4; }));

    CentralSetup.Enabled = 0;
    CentralSetupChanged();
    ASSERT_TRUE(WaitUntil([&] {
        TmrGeneral_Tick();
        return NoteLines().size() == 5;
    }));
    EXPECT_EQ(NoteLines()[4], "term");
    RunFor(120);
    EXPECT_EQ(CentralSyncPid(), -1);
    EXPECT_EQ(NoteLines().size(), 5u);

    TurnOn();
    const pid_t last = CentralSyncPid();
    ASSERT_GT(last, 0);
    ASSERT_TRUE(WaitUntil([] { return NoteLines().size() == 6; }));
    StopCentralRecords(); // what the program's end runs
    EXPECT_EQ(::kill(last, 0), -1);
    EXPECT_EQ(NoteLines().back(), "term");
}

TEST_F(CentralRecordsTest, OffNothingRunsAndNothingIsReadOrShown) {
    StartCentralRecords();
    WriteStatus(MinutesAgo(30), "could not connect");
    RunFor(5 * 60);
    EXPECT_EQ(CentralSyncPid(), -1);
    EXPECT_TRUE(NoteLines().empty());
    EXPECT_EQ(Display.CentralAlarm, "");
    EXPECT_TRUE(CentralLines().empty());
}

TEST_F(CentralRecordsTest, BehindForMoreThanFiveMinutesShowsOnTheStatusBarWithOneLogLineAtEachEnd) {
    const ScopedTimeZone zone("Europe/Berlin"); // the bar's time is local: UTC+1 in March
    clock.SetUtc(clock.Utc() / 60 * 60);        // on a minute, so each tick of a minute is known
    TurnOn();
    WriteStatus(MinutesAgo(2));
    const std::string since = FormatDate(LocalDateAt(clock.Utc() - 120), "hh:mm");
    RunFor(3 * 60); // behind for five minutes: not yet
    EXPECT_EQ(Display.CentralAlarm, "");
    EXPECT_TRUE(CentralLines().empty());
    RunFor(60);
    EXPECT_EQ(Display.CentralAlarm, "Central records behind since " + since);
    RunFor(10 * 60);
    WriteStatus("");
    RunFor(60);
    EXPECT_EQ(Display.CentralAlarm, "");
    EXPECT_EQ(CentralLines(), (std::vector<std::string>{"Central records behind since " + since,
                                                         "Central records caught up (behind since " + since + ")"}));
    // The hour is the station's own: 10:03 in UTC is 11:03 in Berlin.
    EXPECT_EQ(since.substr(0, 2), "11");
}

TEST_F(CentralRecordsTest, EachDistinctErrorAndADamagedOrMissingFileAreSaidOnceAndNothingIsGuessed) {
    TurnOn();
    RunFor(3 * 60); // no file yet: said once, a while after the start
    const std::string since = MinutesAgo(20);
    WriteStatus(since, "could not connect: password authentication failed");
    RunFor(3 * 60);
    EXPECT_NE(Display.CentralAlarm, "");
    WriteStatus(since, "could not connect: server closed the connection");
    RunFor(2 * 60);
    // Damaged: what was shown stays, and the damage is said once.
    { std::ofstream(CentralStatusPath()) << "behind_since_utc=yesterday\nlast_error=\n"; }
    RunFor(3 * 60);
    EXPECT_NE(Display.CentralAlarm, "");
    WriteStatus(since, "could not connect: password authentication failed");
    RunFor(60);

    const std::vector<std::string> lines = CentralLines();
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Central records status " + CentralStatusPath() + " is missing: velmora-sync has not reported yet");
    EXPECT_EQ(lines[1], "velmora-sync: could not connect: password authentication failed");
    EXPECT_EQ(lines[2].rfind("Central records behind since ", 0), 0u);
    EXPECT_EQ(lines[3], "velmora-sync: could not connect: server closed the connection");
    EXPECT_EQ(lines[4].rfind("Central records status " + CentralStatusPath() + " is damaged: line 1: ", 0), 0u)
        << lines[4];
    // The damaged file held no error: an error after it is said again.
    EXPECT_EQ(lines[5], "velmora-sync: could not connect: password authentication failed");
}

} // namespace
} // namespace velmora::test
