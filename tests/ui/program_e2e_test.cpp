// The whole program against the simulated host: the built VelmoraII, copied alone into a
// fresh program folder, runs with a profile, a runtime folder and a host folder of its own
// (tag library, monitor, collector feeding the demo site's readings). What it computes
// must reach the host's output tags and the month's store file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/dao/dao.h"
#include "db/store.h"
#include "db/store_file.h"
#include "tag_table.h"
#include "tests/hostsim/host_site.h"

extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Polls `done` every 200 ms; true as soon as it holds, false once `limit` has passed.
bool PollUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// The processes whose executable lies in `folder`: the host programs the program started
// (they detach from its process group).
std::vector<pid_t> ProcessesRunningFrom(const std::string& folder) {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe.string().rfind(folder + "/", 0) == 0) pids.push_back(std::stoi(name));
    }
    return pids;
}

// The program folder, the host site and the program's process; everything the program
// started is stopped and removed at the end.
class EndToEndProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        program = site.root + "/program";
        runtime = site.root + "/run";
        fs::create_directories(program);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

        // The program alone: our libraries are linked in, only system libraries are shared.
        fs::copy_file(VELMORA_BUILD_DIR "/VelmoraII", program + "/VelmoraII");
        for (const char* tool : {"pvwatch", "harvex"})
            fs::copy_file(std::string(VELMORA_BUILD_DIR "/hostsim/") + tool, site.host + "/" + tool);
        fs::copy_file(VELMORA_SOURCE_DIR "/hostsim/harvex/demo.profile", site.host + "/harvex.profile");
        fs::copy_file(VELMORA_SOURCE_DIR "/hostsim/harvex/demo_readings.csv",
                      site.host + "/demo_readings.csv");

        // The demo site's configuration: six sensors on input tags 1..6, three shifts
        // covering the day, a scan every 5 seconds.
        ASSERT_EQ(Run(VELMORA_BUILD_DIR "/velmora_demo_config", {program}), 0);
    }

    void TearDown() override {
        Stop();
        // The host programs end by themselves once their folder is gone; stop them anyway.
        for (pid_t pid : ProcessesRunningFrom(site.host))
            ::kill(pid, SIGKILL);
    }

    // Starts the program in its own process group with the site's environment.
    void Start(const std::vector<std::string>& args = {}) {
        exit_ = -1;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("QT_QPA_PLATFORM=", 0) && v.rfind("XDG_CONFIG_HOME=", 0) &&
                v.rfind("XDG_RUNTIME_DIR=", 0))
                env.push_back(v);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("XDG_CONFIG_HOME=" + site.config);
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);

        const std::string exe = program + "/VelmoraII";
        std::vector<std::string> argStore{exe};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = site.root + "/program.out";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = ::posix_spawn(&pid_, exe.c_str(), &actions, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(rc, 0) << std::strerror(rc);
    }

    // The program's exit status once it has ended by itself; -1 while it runs.
    int Ended() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return exit_;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    // Runs a tool and waits for it; its exit status, -1 when it could not be run.
    static int Run(const std::string& tool, const std::vector<std::string>& args) {
        std::vector<std::string> store{tool};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string Output() const { return HostSite::Contents(site.root + "/program.out"); }
    std::string StatusLog() const { return HostSite::Contents(program + "/VelmoraII.log"); }

    // An input tag of the host's table, as the host holds it.
    float InputTag(long number) const {
        std::string error;
        const auto table = hostsim::TagTable::Open(site.store, error);
        return table ? table->Value(hostsim::Kind::Input, static_cast<int32_t>(number - 1)) : 0.0f;
    }

    HostSite site;
    std::string program, runtime;
    std::vector<std::string> extraEnv; // added to the program's environment by Start

  private:
    pid_t pid_ = 0;
    int exit_ = -1;
};

// The store files the program has made: Vl<yyyy>_<mm>.mdb in its Velmora folder.
std::vector<std::string> StoreFiles(const std::string& program) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(program + "/Velmora", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 13 && name.rfind("Vl", 0) == 0 && name[6] == '_' && name.ends_with(".mdb"))
            files.push_back(entry.path().string());
    }
    return files;
}

struct StoredRecords {
    std::set<int> sensors;    // Sensor_No of every record
    float sensor1Av8Hr = 0.f; // the highest 8-hour average stored for sensor 1
};

// The records of a store file, read through the database seam with the store password.
// Empty while the file cannot be read yet.
StoredRecords ReadStore(const std::string& file) {
    StoredRecords r;
    try {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, true, kStoreConnect);
        Recordset rs = db.OpenRecordset(kStoreTable);
        while (!rs.Eof()) {
            const int n = static_cast<int>(rs.Fields("Sensor_No").Value().Number());
            r.sensors.insert(n);
            if (n == 1) {
                const Variant av = rs.Fields("8_Hr_Av").Value();
                if (av.IsNumeric())
                    r.sensor1Av8Hr = std::max(r.sensor1Av8Hr, static_cast<float>(av.Number()));
            }
            rs.MoveNext();
        }
        db.Close();
    } catch (...) {
        return {};
    }
    return r;
}

TEST_F(EndToEndProgram, ReadingsReachTheOutputTagsAndTheMonthsStoreFile) {
    const std::time_t started = std::time(nullptr);
    ASSERT_NO_FATAL_FAILURE(Start());

    // Sensor 1 reads the collector's constant 20.9 on tag 1; its 8-hour average goes to
    // tag 101, 111 or 121 and its STEL to 201, 211 or 221, by the shift that runs. The
    // first timed scan comes after the start delay, and the per-minute sequence runs on
    // the first scan in a new minute: up to about 80 seconds.
    float av = 0, stel = 0;
    const bool reached = PollUntil(
        [&] {
            if (Ended() >= 0) return true; // fails below
            for (int s = 0; s < 3; ++s) {
                av = InputTag(101 + 10 * s);
                stel = InputTag(201 + 10 * s);
                if (av != 0) return true;
            }
            return false;
        },
        seconds(150));
    ASSERT_TRUE(reached) << "no 8-hour average after 150 s\n" << Output() << StatusLog();
    ASSERT_NE(av, 0.0f) << "the program ended early\n" << Output() << StatusLog();
    // One minute's weight (1/480) of a reading no higher than 20.9: a second minute could
    // have passed only if this poll stalled, so allow two minutes and no more.
    EXPECT_GT(av, 0.0f);
    EXPECT_LE(av, 2 * 20.9f / 480);
    // The STEL moves by 1/15 a minute.
    EXPECT_GT(stel, av);
    EXPECT_LE(stel, 2 * 20.9f / 15);

    // The same minute stored every sensor's record of the running occurrence, in the file
    // of the month the occurrence started in (a night shift keeps the month it started in;
    // a shift that starts meanwhile may begin a new month's file).
    StoredRecords stored;
    const bool storedAll = PollUntil(
        [&] {
            stored = {};
            for (const auto& file : StoreFiles(program)) {
                const StoredRecords one = ReadStore(file);
                stored.sensors.insert(one.sensors.begin(), one.sensors.end());
                stored.sensor1Av8Hr = std::max(stored.sensor1Av8Hr, one.sensor1Av8Hr);
            }
            return stored.sensors == std::set<int>{1, 2, 3, 4, 5, 6} && stored.sensor1Av8Hr > 0;
        },
        seconds(30));
    EXPECT_TRUE(storedAll) << "store files: " << StoreFiles(program).size() << ", sensors stored "
                           << stored.sensors.size();
    EXPECT_GT(stored.sensor1Av8Hr, 0.0f);
    EXPECT_LE(stored.sensor1Av8Hr, 2 * 20.9f / 480);
    std::set<std::string> months;
    for (std::time_t t : {started - 8 * 3600, started, std::time(nullptr)}) {
        char name[32];
        std::strftime(name, sizeof name, "Vl%Y_%m.mdb", std::localtime(&t));
        months.insert(name);
    }
    for (const auto& file : StoreFiles(program))
        EXPECT_TRUE(months.count(fs::path(file).filename().string())) << file;

    EXPECT_EQ(Ended(), -1) << "the program should still run\n" << Output();
    Stop();
    // Nothing failed on the way.
    EXPECT_EQ(StatusLog(), "");
}

// The "Report Path" setting of the program's configuration; `set` writes it first.
std::string ReportPathSetting(const std::string& program, const char* set = nullptr) {
    std::string value;
    try {
        Database db = DBEngine().Workspaces(0).OpenDatabase(program + "/VelmoraII.mdb");
        Recordset rs = db.OpenRecordset("SELECT * FROM General_Information WHERE Item = 'Report Path'");
        if (rs.RecordCount() != 0) {
            rs.MoveFirst();
            if (set) {
                rs.Edit();
                rs.Fields("Value") = set;
                rs.Update();
            }
            value = VariantText(rs.Fields("Value").Value());
        }
        rs.Close();
        db.Close();
    } catch (...) {
        value = "(unreadable)";
    }
    return value;
}

TEST_F(EndToEndProgram, ReportOnlyStartShowsTheReportAloneWithoutReading) {
    ASSERT_EQ(ReportPathSetting(program, "/nowhere"), "/nowhere");
    ASSERT_NO_FATAL_FAILURE(Start({"/R"}));
    // The report window's first update saves the folder it shows: the program's store folder.
    ASSERT_TRUE(PollUntil([&] { return ReportPathSetting(program) == program + "/Velmora" || Ended() >= 0; },
                          seconds(60)))
        << Output();
    EXPECT_EQ(Ended(), -1) << "the report window keeps the program running\n" << Output();
    // No sensor was read and nothing computed or stored.
    EXPECT_TRUE(StoreFiles(program).empty());
    EXPECT_EQ(StatusLog(), "");
    Stop();
}

// A start that cannot go on keeps its known texts, adds the file or setting and the cause,
// and ends with status 1. Nobody is at the screen: the boxes' texts go to standard error.
TEST_F(EndToEndProgram, AFailedStartNamesTheSettingAndTheCauseAndEndsWithStatusOne) {
    extraEnv = {"VELMORA_UNATTENDED=1"};
    const std::string ini = site.config + "/win.ini";
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> lines;
    } cases[] = {
        {"no win.ini",
         [&] { fs::remove(ini); },
         {"Either Tessaro has not been installed", "could not be found.",
          "win.ini: " + ini + ", section [tesshost], key directory: the file does not exist.",
          "Set it to the host's folder (directory=<folder>) and start again.", "Exiting Velmoraii"}},
        {"a host folder that is not there",
         [&] { site.WriteIni("[tesshost]\ndirectory=" + site.root + "/gone\n"); },
         {"win.ini: " + ini + ", section [tesshost], key directory: " + site.root +
          "/gone is not a folder."}},
        {"a configuration that is no database",
         [&] {
             site.WriteIni("[tesshost]\ndirectory=" + site.host + "\n");
             std::ofstream(program + "/VelmoraII.mdb", std::ios::trunc) << std::string(4096, 'x');
         },
         {"Error Opening General Setup Data!\n" + program + "/VelmoraII.mdb: ", "\n\nExiting Program"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(PollUntil([&] { return Ended() >= 0; }, seconds(60))) << Output();
        EXPECT_EQ(Ended(), 1) << Output();
        for (const std::string& line : c.lines)
            EXPECT_NE(Output().find(line), std::string::npos) << line << "\n---\n" << Output();
        for (pid_t pid : ProcessesRunningFrom(site.host))
            ::kill(pid, SIGKILL);
    }
}

// The program's database engine is the encrypting one; the plain library must not sneak
// in beside it (both export the same functions, and the first loaded would win).
TEST(ProgramExecutable, LoadsSqlCipherAndNotThePlainLibrary) {
    FILE* pipe = ::popen("ldd '" VELMORA_BUILD_DIR "/VelmoraII' 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string libraries;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        libraries += buffer;
    ASSERT_EQ(::pclose(pipe), 0) << libraries;
    EXPECT_NE(libraries.find("libsqlcipher.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libsqlite3.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
}

} // namespace
} // namespace velmora::test
