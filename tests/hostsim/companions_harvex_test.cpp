// The data collector harvex: what it writes into the host's table for each kind of feed
// and moment, how it treats a bad profile, and that only one feeds a store folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "hostsim/harvex/feeds.h"
#include "tag_table.h"
#include "tests/hostsim/companions_probe.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

using hostsim::Kind;
using hostsim::TagTable;

std::unique_ptr<TagTable> TableOf(const HostSite& site) {
    std::string error;
    auto table = TagTable::Open(site.store, error);
    if (!table) ADD_FAILURE() << error;
    return table;
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// One profile with every kind of feed; each run writes the readings of the moment --at.
TEST(Harvex, OnceWritesEachFeedsReadingOfTheMoment) {
    HostSite site;
    Write(site.host + "/plain.csv", "reading\n1.5\n2.5\n3.5\n"); // a heading, one reading a second
    Write(site.host + "/timed.csv", "# seconds,value\n0,10\n10,20\n30,5\n"); // 5 holds for 20 s
    Write(site.host + "/harvex.profile", "[tags]\n"
                                         "1 = constant 20.5\n"
                                         "2 = ramp 0 100 60\n"
                                         "3 = sine 50 10 120\n"
                                         "4 = walk 5 0.5 0 25\n"
                                         "5 = csv plain.csv\n"
                                         "1000 = csv timed.csv\n");
    struct Moment {
        const char* at;
        float ramp, sine, plain, timed;
    };
    const Moment moments[] = {
        {"0", 0.0f, 50.0f, 1.5f, 10.0f},
        {"2", 3.333333f, 51.045285f, 3.5f, 10.0f},
        {"30", 50.0f, 60.0f, 1.5f, 5.0f},
        {"49.5", 82.5f, 55.224986f, 2.5f, 5.0f}, // the last csv reading still holds
        {"50", 83.333333f, 55.0f, 3.5f, 10.0f},  // and the file starts over
        {"75", 25.0f, 42.928932f, 1.5f, 20.0f},  // the ramp starts over after 60 s
        {"90", 50.0f, 40.0f, 1.5f, 5.0f},
    };
    for (const Moment& m : moments) {
        const ToolRun run = site.Tool("harvex", {"--host", site.host, "--once", "--at", m.at});
        ASSERT_EQ(run.status, 0) << m.at << ": " << run.err;
        EXPECT_EQ(run.err, "") << m.at;
        const auto table = TableOf(site);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->Value(Kind::Input, 0), 20.5f) << m.at;
        EXPECT_NEAR(table->Value(Kind::Input, 1), m.ramp, 1e-4) << m.at;
        EXPECT_NEAR(table->Value(Kind::Input, 2), m.sine, 1e-4) << m.at;
        EXPECT_EQ(table->Value(Kind::Input, 3), 5.0f) << m.at; // a walk starts where it is told
        EXPECT_EQ(table->Value(Kind::Input, 4), m.plain) << m.at;
        EXPECT_EQ(table->Value(Kind::Input, 999), m.timed) << m.at;
    }
    // What tessctl shows is the same table.
    EXPECT_EQ(site.Tessctl({"--host", site.host, "get", "1000"}).out, "5\n");
}

// Each bad line is reported with its place and skipped; the good lines are fed.
TEST(Harvex, BadLinesAreReportedAndSkipped) {
    HostSite site;
    Write(site.host + "/rows.csv", "1\n2\noops\n3\n");
    Write(site.host + "/empty.csv", "# nothing here\n");
    const std::vector<std::pair<int, std::string>> bad = {
        {3, "7 = bogus 1"},           // unknown kind
        {4, "8 = constant"},          // too few arguments
        {5, "9 = ramp 0 ten 60"},     // not a number
        {6, "10 = ramp 0 10 0"},      // no period
        {7, "11 = walk 50 1 0 10"},   // starts outside its bounds
        {8, "12 = sine 1 1 -5"},      // negative period
        {9, "2001 = constant 1"},     // an output tag
        {10, "0 = constant 1"},       // no tag 0
        {11, "1 = constant 99"},      // tag 1 already fed
        {12, "13 = csv missing.csv"}, // no such file
        {13, "14 = csv empty.csv"},   // no readings
        {14, "15 constant 1"},        // no "="
    };
    std::string profile = "; good lines first\n1 = constant 4\n";
    for (const auto& [line, text] : bad)
        profile += text + "\n";
    profile += "16 = csv rows.csv\n";
    Write(site.host + "/harvex.profile", profile);

    const ToolRun run = site.Tool("harvex", {"--host", site.host, "--once", "--at", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& [line, text] : bad) {
        const std::string where = site.host + "/harvex.profile:" + std::to_string(line) + ": ";
        const auto at = run.err.find(where);
        ASSERT_NE(at, std::string::npos) << "line " << line << " not reported:\n" << run.err;
        EXPECT_NE(run.err.find(text, at), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find(site.host + "/rows.csv:3: "), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), static_cast<long>(bad.size()) + 1) << run.err;

    const auto table = TableOf(site);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Value(Kind::Input, 0), 4.0f);
    EXPECT_EQ(table->Value(Kind::Input, 15), 3.0f); // at second 2: the third reading, on line 4
    for (int32_t tag = 2; tag <= 15; ++tag)
        EXPECT_FALSE(table->HasValue(Kind::Input, tag - 1)) << tag;
    EXPECT_FALSE(table->HasValue(Kind::Output, 0));
}

TEST(Harvex, WithoutAUsableProfileItEndsWithStatus2) {
    HostSite site;
    struct Case {
        const char* profile; // nullptr: no file
        const char* says;
    };
    for (const Case& c : {Case{nullptr, "no profile"}, Case{"1 = nothing\n", "names no tag"}}) {
        std::filesystem::remove(site.host + "/harvex.profile");
        if (c.profile) Write(site.host + "/harvex.profile", c.profile);
        const ToolRun run = site.Tool("harvex", {"--host", site.host, "--once"});
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(site.host + "/harvex.profile"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(site.TablePath()));
}

// A collector started in the background, as the program starts it.
class RunningHarvex {
  public:
    RunningHarvex(const HostSite& site, const std::vector<std::string>& args) {
        const std::string tool = VELMORA_BUILD_DIR "/hostsim/harvex";
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string log = site.root + "/harvex.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningHarvex() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    // Sends the signal and waits for the end; the exit status, or -1 when it did not exit.
    int StopWith(int signal) {
        ::kill(pid_, signal);
        return WaitForEnd();
    }
    int WaitForEnd() {
        int wstatus = 0;
        ended_ = WaitUntil([&] { return ::waitpid(pid_, &wstatus, WNOHANG) == pid_; });
        return ended_ && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// A running collector keeps feeding with the time, holds the store folder's lock so that a
// second one ends at once, and ends cleanly on SIGTERM and SIGINT, letting the lock go.
TEST(Harvex, OneFeedsAtATimeUntilItIsStopped) {
    for (const int signal : {SIGTERM, SIGINT}) {
        HostSite site(true);
        Write(site.host + "/harvex.profile", "1 = ramp 0 1000 1000\n"); // one a second
        const std::string lock = site.store + "/harvex.lock";
        RunningHarvex first(site, {"--interval-ms", "20"});
        ASSERT_TRUE(first.Started());
        const auto table = TableOf(site); // the store folder's table, named by win.ini
        ASSERT_TRUE(table);
        ASSERT_TRUE(WaitUntil([&] { return table->HasValue(Kind::Input, 0); }));
        const float early = table->Value(Kind::Input, 0);
        EXPECT_TRUE(WaitUntil([&] { return table->Value(Kind::Input, 0) > early; }));
        EXPECT_TRUE(LockHeld(lock));

        table->SetValue(Kind::Input, 1, -1.0f);
        Write(site.host + "/second.profile", "2 = constant 7\n");
        const ToolRun second = site.Tool("harvex", {"--profile", site.host + "/second.profile", "--once"});
        EXPECT_EQ(second.status, 0);
        EXPECT_NE(second.err.find("already feeds"), std::string::npos) << second.err;
        EXPECT_EQ(table->Value(Kind::Input, 1), -1.0f); // the second one wrote nothing

        EXPECT_EQ(first.StopWith(signal), 0) << signal;
        EXPECT_FALSE(LockHeld(lock));
        const float last = table->Value(Kind::Input, 0);
        EXPECT_EQ(site.Tool("harvex", {"--once", "--at", "500"}).status, 0); // the store is free again
        EXPECT_EQ(table->Value(Kind::Input, 0), 500.0f) << "was " << last;
    }
}

// The sample profile the demo site copies into its host folder is fed whole.
TEST(Harvex, DemoProfileFeedsTags1To6) {
    HostSite site;
    const std::string from = VELMORA_SOURCE_DIR "/hostsim/harvex/";
    std::filesystem::copy_file(from + "demo.profile", site.host + "/harvex.profile");
    std::filesystem::copy_file(from + "demo_readings.csv", site.host + "/demo_readings.csv");
    const ToolRun run = site.Tool("harvex", {"--host", site.host, "--once"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto table = TableOf(site);
    ASSERT_TRUE(table);
    for (int32_t index = 0; index < 6; ++index)
        EXPECT_TRUE(table->HasValue(Kind::Input, index)) << index + 1;
    EXPECT_FALSE(table->HasValue(Kind::Input, 6));
    EXPECT_EQ(table->Value(Kind::Input, 4), 3.3f); // the csv's first reading
}

// A table put in place while the collector runs is fed from then on; when the host's
// folder goes away, the collector goes with it instead of running on for nobody.
TEST(Harvex, FollowsANewTableAndEndsWithItsHost) {
    HostSite site;
    Write(site.host + "/harvex.profile", "1 = constant 3\n");
    RunningHarvex collector(site, {"--host", site.host, "--interval-ms", "20"});
    ASSERT_TRUE(collector.Started());
    const auto old = TableOf(site);
    ASSERT_TRUE(old);
    ASSERT_TRUE(WaitUntil([&] { return old->HasValue(Kind::Input, 0); }));

    ASSERT_EQ(site.Tessctl({"reset"}).status, 0);
    const auto renewed = TableOf(site);
    ASSERT_TRUE(renewed);
    EXPECT_TRUE(WaitUntil([&] { return renewed->HasValue(Kind::Input, 0); }));
    EXPECT_EQ(renewed->Value(Kind::Input, 0), 3.0f);

    std::filesystem::remove_all(site.host);
    EXPECT_EQ(collector.WaitForEnd(), 1);
}

// While the host's autoloader is stopped the collector writes nothing, but keeps running;
// when the autoloader runs again it feeds the reading of that moment.
TEST(Harvex, FeedsNothingWhileTheAutoloaderIsStopped) {
    HostSite site;
    Write(site.host + "/harvex.profile", "1 = ramp 0 1000 1000\n"); // one a second
    const auto table = TableOf(site);
    ASSERT_TRUE(table);
    RunningHarvex collector(site, {"--host", site.host, "--interval-ms", "20"});
    ASSERT_TRUE(collector.Started());
    ASSERT_TRUE(WaitUntil([&] { return table->HasValue(Kind::Input, 0); }));

    const std::string log = site.root + "/harvex.log";
    const auto logged = [&](const char* text) {
        return HostSite::Contents(log).find(text) != std::string::npos;
    };
    table->SetAutoloaderRunning(false);
    ASSERT_TRUE(WaitUntil([&] { return logged("feeding paused"); })) << HostSite::Contents(log);
    table->SetValue(Kind::Input, 0, -1.0f);
    // Twenty-five updates' time: none of them writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(table->Value(Kind::Input, 0), -1.0f);
    EXPECT_FALSE(logged("feeding again"));

    table->SetAutoloaderRunning(true);
    EXPECT_TRUE(WaitUntil([&] { return table->Value(Kind::Input, 0) > 0.0f; }));
    EXPECT_TRUE(logged("feeding again")) << HostSite::Contents(log);
    EXPECT_EQ(collector.StopWith(SIGTERM), 0);
}

// A walk starts at START, never moves more than STEP at a time and never leaves its range.
TEST(HarvexFeeds, WalkStaysWithinItsStepAndRange) {
    std::istringstream text("4 = walk 5 2 0 6\n");
    hostsim::harvex::Profile profile = hostsim::harvex::ParseProfile(text, "walk", "", 42);
    ASSERT_EQ(profile.feeds.size(), 1u);
    ASSERT_TRUE(profile.problems.empty());
    hostsim::harvex::Feed& walk = *profile.feeds[0].feed;
    float previous = walk.ValueAt(0);
    EXPECT_EQ(previous, 5.0f);
    bool atLow = false, atHigh = false;
    int moves = 0;
    for (int i = 1; i <= 2000; ++i) {
        const float v = walk.ValueAt(i);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 6.0f);
        ASSERT_LE(std::fabs(v - previous), 2.0f + 1e-5f);
        atLow |= v == 0.0f;
        atHigh |= v == 6.0f;
        moves += v != previous;
        previous = v;
    }
    EXPECT_TRUE(atLow && atHigh);
    EXPECT_GT(moves, 1500);
}

} // namespace
} // namespace velmora::test
