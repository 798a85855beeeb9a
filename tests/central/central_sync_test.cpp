// velmora-sync and the central database, end to end: the built tool ships month files written
// by the program's own store into a real PostgreSQL server started for the test, and the
// central rows are compared with the station's, row by row and value by value.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "central/alarm_lines.h"
#include "central/central_report.h"
#include "central/month_reader.h"
#include "central/pg.h"
#include "central/schema.h"
#include "db/audit_row.h"
#include "db/audit_trail.h"
#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/report_query.h"
#include "db/seal.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/central_status.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/central/pg_server.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "views/report_lines.h"

// Declared here so the long-running sync started in the wrong-password test can be spawned with
// this test program's own environment, password file included.
extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
// One minute as a fraction of a day, the unit of the program's dates: day_ + 20 * kMinute is 07:20
// on the test day.
constexpr double kMinute = 1.0 / 1440;

// One server for the whole test program, stopped when it ends (also after a failure).
class ServerEnvironment : public ::testing::Environment {
  public:
    // Creates the server on the first call and hands out the same one afterwards. Each CentralSync
    // fixture calls this from its member initializer, so the first test starts the server and
    // every later test reuses it with a database of its own.
    static test::PgServer& Get() {
        if (!server_) server_ = new test::PgServer();
        return *server_;
    }
    // Runs once, after every test has finished. Deleting the server stops it; clearing the pointer
    // means a later Get would start a new one rather than use a deleted one.
    void TearDown() override {
        delete server_;
        server_ = nullptr;
    }

  private:
    static inline test::PgServer* server_ = nullptr;
};
// Registration at static initialisation hands ownership of the environment to gtest, which calls
// its TearDown when the test program ends.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Wraps a value in single quotes for the shell. Each quote inside becomes '\'' (close, an escaped
// quote, reopen), so a path such as it's comes out as 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A value as the comparison writes it: every bit of a number, text as it is.
std::string Cell(sqlite3_stmt* st, int i) {
    // Renders a station value in the same text form CentralRows builds from the server's answers,
    // so both sides compare as plain strings. NULL is \N, floats go through ExactReal, and blobs
    // become \x followed by lowercase hex.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return "\\N";
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return central::ExactReal(sqlite3_column_double(st, i));
    case SQLITE_BLOB: {
        std::string hex = "\\x";
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        // Two digits per byte, high nibble first: the byte 0xA7 gives "a7".
        for (int k = 0; k < sqlite3_column_bytes(st, i); ++k) {
            static const char d[] = "0123456789abcdef";
            hex += d[b[k] >> 4];
            hex += d[b[k] & 15];
        }
        return hex;
    }
    // Only SQLITE_TEXT reaches this branch; the text is returned as SQLite stores it.
    default: return reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    }
}
// A central cell that parses wholly as a number is rewritten through ExactReal, like a station
// float, so both sides spell it the same. Anything else is kept as is: "S1" fails the character
// check, and "2004-03-05" stops strtod at the second '-'. Empty text is kept as empty.
std::string CellOfText(const std::string& text) {
    if (text.empty()) return text;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end && *end == 0 && text.find_first_not_of("0123456789.-+eE") == std::string::npos)
        return central::ExactReal(v);
    return text;
}

// Each test starts from reset program state and a fake clock. It has three enabled sensors named
// S1 to S3, and its own database on the shared server.
class CentralSync : public ::testing::Test {
  protected:
    test::ProgramStateReset state_;
    test::RecordingReporter reporter_;
    test::FakeClock clock_;
    // 07:00 on 5 March 2004: the start of every shift run here and the base of every minute offset
    // k.
    const double day_ = MakeDate(2004, 3, 5, 7, 0, 0);
    // Station folders made by NewStation; TearDown removes each of them, ignoring errors.
    std::vector<std::string> folders_;
    std::string db_, conninfo_;
    test::PgServer& server_ = ServerEnvironment::Get();

    void SetUp() override {
        ResetRecords();
        MaxSensorNumber = 3;
        RedimSensors();
        for (int n = 1; n <= 3; ++n) {
            Sensors[n].Name = "S" + std::to_string(n);
            Sensors[n].Enabled = 1;
        }
        // The database is named after the test, lowercased and cut to 50 characters after "t_".
        // This keeps the name inside PostgreSQL's 63-byte identifier limit and makes every test's
        // database different.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        db_ = "t_" + name.substr(0, 50);
        // Written again in every SetUp, so a wrong password left by an earlier test never carries
        // over.
        server_.WritePassFile();
        server_.CreateDatabase(db_);
        conninfo_ = server_.Conninfo(db_);
    }
    void TearDown() override {
        // Points the program away from the station folders before they are removed, so nothing
        // written later lands in a deleted folder.
        SetProgramFolder("");
        SetProgramPaths();
        for (const auto& f : folders_) {
            std::error_code ec;
            fs::remove_all(f, ec);
        }
    }

    // A station's data folder (with its store folder), made the program's.
    std::string NewStation() {
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a string literal.
        char pattern[] = "/tmp/velmora_central_XXXXXX";
        const std::string path = ::mkdtemp(pattern);
        // The store folder: the program writes its month files here, and Sync hands it to the tool
        // as --store.
        fs::create_directory(path + "/Velmora");
        folders_.push_back(path);
        // From here on the program's store writes into this station, until UseStation switches to
        // another.
        UseStation(path);
        return path;
    }
    static void UseStation(const std::string& path) {
        SetProgramFolder(path);
        SetProgramPaths();
    }
    // Marks shift s as the only running shift, from start for 8 hours, and prepares its store
    // table. It must come before StoreMinutes, and again after a month file is moved away, so the
    // minutes have a table to go into.
    static void Run(int s, double start) {
        for (int k = 1; k <= 4; ++k)
            Shifts[k].Running = 0;
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = start + 8.0 / 24;
        CheckTableStoreData(static_cast<int16_t>(s));
    }
    // The program's minute store for the minutes k = from..to after day_, with figures that
    // differ per sensor, minute and station (`seed`).
    void StoreMinutes(int from, int to, int seed = 0) {
        // Figures for minute k: sensor n gets a minute average of 10n+k+seed+0.1 and a maximum of
        // 100n+k+seed+0.3. Sensor 2 at k=5 with seed 0 gives 25.1 and 205.3. The 8-hour average is
        // (n+seed)/3 for every minute, and seed 1000 keeps the second station's figures apart from
        // the first's.
        for (int k = from; k <= to; ++k) {
            const double minute = day_ + k * kMinute;
            for (int n = 1; n <= 3; ++n) {
                Sensors[n].MinuteAvg = static_cast<float>(10 * n + k + seed) + 0.1f;
                Sensors[n].SampleCount = 12;
                for (int s = 1; s <= 4; ++s) {
                    Sensors[n].Max[s] = static_cast<float>(100 * n + k + seed) + 0.3f;
                    Sensors[n].MaxTime[s] = minute;
                    Sensors[n].Av8Hr[s] = static_cast<float>(n + seed) / 3.0f;
                }
            }
            // Each minute is stored 65 seconds after it begins. The ShippedThroughUtc expectations
            // add the same 65/86400 of a day.
            clock_.Set(minute + 65.0 / 86400);
            Shift_StoreData();
        }
    }
    // One audit row at the fake clock's time, level 2, about Sensor 1, written through the
    // program's own audit store.
    void Audit(const std::string& event) {
        std::vector<AuditRow> rows(1);
        rows[0].utc = clock_.Now();
        rows[0].osUser = "operator";
        rows[0].level = 2;
        rows[0].event = event;
        rows[0].subject = "Sensor 1";
        StoreAuditRows(rows);
    }

    // Runs the built tool; returns its exit status, its standard error in `err`.
    int Sync(const std::string& station, const std::string& name, const std::string& env = "",
             std::string* err = nullptr) {
        // The command is run by the shell: env goes first, so VAR=value words set variables for
        // the tool alone. With --once the tool does a single pass, and its standard error goes to
        // sync.err in the station folder. A death by signal is returned as -1.
        const std::string errFile = station + "/sync.err";
        const std::string cmd = env + " " + VELMORA_BUILD_DIR "/velmora-sync --store " + Quote(station + "/Velmora") +
                                " --conninfo " + Quote(conninfo_) + " --station " + Quote(name) + " --status " +
                                Quote(station + "/VelmoraII.central") + " --once 2>" + Quote(errFile);
        const int status = std::system(cmd.c_str());
        std::ifstream in(errFile);
        std::stringstream text;
        text << in.rdbuf();
        if (err) *err = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The station's rows of `sql` in every month file of its store folder (files set aside
    // too), each line prefixed by its file's name.
    static std::vector<std::string> StationRows(const std::string& station, const std::string& sql) {
        // Reads every file whose name begins with "Vl", including set-aside ones, but skips
        // journals. A file without the queried table adds no rows because its prepare fails. Each
        // row starts with its file's name, and sorting makes the order of files and rows
        // irrelevant.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(station + "/Velmora")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Vl", 0) != 0 || name.find("journal") != std::string::npos) continue;
            sqlite3* db = nullptr;
            sqlite3_open_v2(e.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(db, (std::string("PRAGMA key = '") + kStorePassword + "'").c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::string line = name;
                    for (int i = 0; i < sqlite3_column_count(st); ++i)
                        line += "|" + Cell(st, i);
                    out.push_back(line);
                }
            }
            sqlite3_finalize(st);
            sqlite3_close_v2(db);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The central rows of `sql` (its first column the file's name), in the same form.
    std::vector<std::string> CentralRows(const std::string& sql) {
        std::vector<std::string> out;
        // Splits each line of the server's answer at '|'. The first cell, the file name, is kept
        // verbatim; the others pass through CellOfText. Empty lines are dropped.
        std::stringstream text(server_.Psql(sql, db_));
        std::string line;
        while (std::getline(text, line)) {
            if (line.empty()) continue;
            std::string row;
            size_t at = 0;
            for (int i = 0;; ++i) {
                const size_t bar = line.find('|', at);
                const std::string cell = line.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
                row += (i ? "|" : "") + (i ? CellOfText(cell) : cell);
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            out.push_back(row);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every kind of row of the station equals the central copy: same rows, same values,
    // none missing, none twice.
    void ExpectCentralEqualsStation(const std::string& station, const std::string& name) {
        // Joins each central table to its month file and station. This filters by station name and
        // yields the file name as the first column, matching StationRows' prefix; %s becomes the
        // table with alias t.
        const std::string of = " FROM %s JOIN month_file f ON f.file_id = t.file_id JOIN station s ON "
                               "s.station_id = t.station_id WHERE s.name = '" + name + "'";
        const auto central = [&](const std::string& cols, const std::string& table) {
            std::string from = of;
            from.replace(from.find("%s"), 2, table + " t");
            return CentralRows("SELECT f.name, " + cols + from);
        };
        // Five comparisons: minute rows, records, audit entries, replaced minutes and the seal
        // chain. Only Store_Data rows that carry a seal are compared with the central records.
        EXPECT_EQ(StationRows(station, "SELECT Minute_Utc, Sensor_No, Utc_Offset, Minute_Avg, Samples, Seal_No FROM Minute_Utc"),
                  central("minute_utc, sensor_no, utc_offset, minute_avg, samples, seal_no", "minute_row"));
        EXPECT_EQ(StationRows(station, "SELECT Shift_No, Start_Time, Sensor_No, Stop_Time, Sensor_Name, Min, Max, "
                                       "Max_Time, \"8_Hr_Av\", Stel_1, Seal_No FROM Store_Data WHERE Seal_No IS NOT NULL"),
                  central("shift_no, start_time, sensor_no, stop_time, sensor_name, min, max, max_time, av_8_hr, "
                          "stel_1, seal_no", "record"));
        EXPECT_EQ(StationRows(station, "SELECT Audit_No, Utc, Os_User, Event, Seal_No FROM Audit_Trail"),
                  central("audit_no, utc, os_user, event, seal_no", "audit_entry"));
        EXPECT_EQ(StationRows(station, "SELECT Seal_No, Old_Seal_No, Minute_Utc, Sensor_No, Minute_Avg FROM Minute_Replaced"),
                  central("seal_no, old_seal_no, minute_utc, sensor_no, minute_avg", "minute_replaced"));
        EXPECT_EQ(StationRows(station, "SELECT Seal_No, Utc, Prev_File, Prev_Seal_No, Link FROM Seal_Chain"),
                  central("seal_no, utc, prev_file, prev_seal_no, link", "seal"));
    }

    // Reads the status file the tool writes, expecting it to be present and undamaged.
    CentralStatus Status(const std::string& station) {
        const auto read = ReadCentralStatus(station + "/VelmoraII.central");
        EXPECT_TRUE(read.Found);
        EXPECT_TRUE(read.Damaged.empty());
        return read.Status;
    }
};

TEST_F(CentralSync, TwoStationsShipIntoOneServerAndAResendChangesNothing) {
    const std::string a = NewStation();
    Run(1, day_);
    Audit("Setup saved");
    StoreMinutes(0, 20);
    const std::string b = NewStation();
    Run(2, day_);
    StoreMinutes(0, 12, 1000);
    Audit("Password level changed");
    ASSERT_TRUE(reporter_.texts.empty()) << reporter_.texts.front();

    // One tool run per station, each naming its own station, so both ship into the same central
    // database.
    EXPECT_EQ(Sync(a, "North"), 0);
    EXPECT_EQ(Sync(b, "South"), 0);
    // Again: nothing new, nothing twice.
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    ExpectCentralEqualsStation(b, "South");
    // 102 rows: (21 + 13) minutes times 3 sensors. The repeated run for North added none.
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM minute_row", db_), "102\n"); // 21 + 13 minutes of 3 sensors

    // The station writes on, and the clock set back stores 07:03 again with other figures
    // (a later seal replacing rows already shipped, before the newest minute shipped): the
    // next run ships only what is new, and the replaced rows beside the new ones.
    UseStation(a);
    Run(1, day_);
    StoreMinutes(21, 25);
    // Minute 3 is stored again at 07:04:05, long after 07:26:05, with seed 500. The new seal
    // replaces three rows already shipped.
    StoreMinutes(3, 3, 500);
    ASSERT_TRUE(reporter_.texts.empty()) << reporter_.texts.front();
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    // Three replaced rows: one minute of three sensors.
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM minute_replaced", db_), "3\n");
    const CentralStatus s = Status(a);
    EXPECT_EQ(s.BehindSinceUtc, "");
    EXPECT_EQ(s.LastError, "");
    // Shipped through the store time of minute 25, the newest minute, although minute 3 was the
    // last one written.
    EXPECT_EQ(s.ShippedThroughUtc, FormatUtcInstant(UtcOfLocal(day_ + 25 * kMinute + 65.0 / 86400)));
}

TEST_F(CentralSync, AStoppedServerLeavesTheRowsWaitingUntilItIsBack) {
    const std::string a = NewStation();
    Run(1, day_);
    StoreMinutes(0, 5);
    ASSERT_EQ(Sync(a, "North"), 0);
    server_.Stop();
    StoreMinutes(6, 15);
    std::string err;
    // With the server stopped the run fails with exit status 1 and a single line on standard
    // error.
    EXPECT_EQ(Sync(a, "North", "", &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const CentralStatus down = Status(a);
    EXPECT_NE(down.LastError, "");
    // The status keeps both the error and the time since the central copy has been behind.
    EXPECT_NE(down.BehindSinceUtc, "");
    server_.Start();
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    EXPECT_EQ(Status(a).LastError, "");
}

TEST_F(CentralSync, ASyncKilledInTheMiddleOfABatchShipsItWholeOnceRestarted) {
    const std::string a = NewStation();
    Run(1, day_);
    StoreMinutes(0, 30);
    const std::string mark = a + "/in-batch";
    // Batches of about one seal: the kill comes with earlier batches committed and one sent
    // but not committed.
    std::vector<std::string> argv = {VELMORA_BUILD_DIR "/velmora-sync", "--store", a + "/Velmora", "--conninfo",
                                     conninfo_, "--station", "North", "--status", a + "/VelmoraII.central", "--once"};
    std::vector<char*> args;
    for (auto& s : argv)
        args.push_back(s.data());
    args.push_back(nullptr);
    // The environment is given whole, so PGPASSFILE must be part of it. Batches of three rows
    // pause before committing the fifth, creating the mark file so the test knows when to kill.
    std::vector<std::string> envText = {"VELMORA_SYNC_BATCH_ROWS=3", "VELMORA_SYNC_TEST_PAUSE_BEFORE_COMMIT=" + mark,
                                        "VELMORA_SYNC_TEST_PAUSE_AT_BATCH=5", std::string("PGPASSFILE=") + server_.PassFile()};
    std::vector<char*> env;
    for (auto& s : envText)
        env.push_back(s.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data()), 0);
    // Waits up to 600 times 50 ms, 30 seconds, for the pause to begin.
    for (int i = 0; i < 600 && !fs::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(mark));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Four batches in, the fifth not: four seals of three rows each.
    EXPECT_EQ(server_.Psql("SELECT shipped_seal FROM month_file", db_), "4\n");
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM minute_row", db_), "12\n");

    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    // 31 minutes of 3 sensors give 93 rows, all distinct. The batch cut off by the kill arrived
    // once, not twice.
    EXPECT_EQ(server_.Psql("SELECT count(*), count(DISTINCT (minute_utc, sensor_no)) FROM minute_row", db_), "93|93\n");
}

TEST_F(CentralSync, AWrongPasswordIsOneLineAndShippingResumesOnceItIsRight) {
    const std::string a = NewStation();
    Run(1, day_);
    StoreMinutes(0, 10);
    server_.WritePassFile("not-the-password");
    // Runs on its own, as under a service manager, through the wrong password and on.
    const std::string err = a + "/sync.err";
    // exec replaces the shell with the tool, so the SIGTERM sent later reaches the tool itself.
    const std::string cmd = "exec " VELMORA_BUILD_DIR "/velmora-sync --store " + Quote(a + "/Velmora") + " --conninfo " +
                            Quote(conninfo_) + " --station North --status " + Quote(a + "/VelmoraII.central") +
                            " 2>" + Quote(err);
    pid_t pid = 0;
    std::vector<std::string> argv = {"/bin/sh", "-c", cmd};
    std::vector<char*> args = {argv[0].data(), argv[1].data(), argv[2].data(), nullptr};
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, args.data(), environ), 0);
    // Polls up to 600 times 100 ms, 60 seconds, until the condition holds.
    const auto waitFor = [&](auto done) {
        for (int i = 0; i < 600; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    EXPECT_TRUE(waitFor([&] {
        const auto r = ReadCentralStatus(a + "/VelmoraII.central");
        return r.Status.LastError.find("password authentication failed") != std::string::npos;
    })) << std::ifstream(err).rdbuf();
    // Lets the tool retry with the wrong password; the two-line check below shows repeated
    // failures are reported only once.
    std::this_thread::sleep_for(std::chrono::seconds(3)); // a retry or two, said once
    server_.WritePassFile();
    EXPECT_TRUE(waitFor([&] {
        const auto r = ReadCentralStatus(a + "/VelmoraII.central");
        return r.Found && r.Status.LastError.empty() && !r.Status.ShippedThroughUtc.empty() &&
               r.Status.BehindSinceUtc.empty();
    }));
    // Running on, it ships what the station seals next (the file it shipped whole changed).
    StoreMinutes(11, 14);
    const std::string newest = FormatUtcInstant(UtcOfLocal(day_ + 14 * kMinute + 65.0 / 86400));
    // The tool keeps running after its first shipment and picks up minutes sealed later.
    EXPECT_TRUE(waitFor([&] { return ReadCentralStatus(a + "/VelmoraII.central").Status.ShippedThroughUtc == newest; }));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Asked to stop by SIGTERM, the tool exits normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectCentralEqualsStation(a, "North");
    std::ifstream in(err);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Exactly two lines of standard error: one for the failure and one for the recovery.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("password authentication failed"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("shipping again"), std::string::npos) << lines[1];
}

TEST_F(CentralSync, AMonthFileSetAsideOrAMonthDetachedLosesNothing) {
    const std::string a = NewStation();
    Run(1, day_);
    StoreMinutes(0, 8);
    ASSERT_EQ(Sync(a, "North"), 0);
    StoreMinutes(9, 12); // not shipped before the file is set aside
    const std::string march = GetStoreFile(day_);
    // Moves the month file aside under a set-aside name, with its minutes 9 to 12 not yet shipped.
    fs::rename(march, march + ".damaged-20040305-071300");
    Run(1, day_);
    // A new March file is started; its seals begin again at 1, so central tells the two files
    // apart by name.
    StoreMinutes(13, 20); // a new March file, its seals numbered from 1 again
    ASSERT_TRUE(reporter_.texts.empty()) << reporter_.texts.front();
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    // Two month files centrally: the one set aside and its new replacement.
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM month_file", db_), "2\n");

    // Keeping the month elsewhere is one partition taken out: its rows leave the minute rows
    // whole, into a table of their own.
    const std::string tool = VELMORA_BUILD_DIR "/velmora-central ";
    const std::string rows = server_.Psql("SELECT count(*) FROM minute_row", db_);
    // Detaching month 200403 moves every one of its rows out of minute_row into minute_row_200403,
    // keeping the count. A second detach of the same month fails.
    EXPECT_EQ(std::system((tool + "detach --conninfo " + Quote(conninfo_) + " --month 200403").c_str()), 0);
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM minute_row", db_), "0\n");
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM minute_row_200403", db_), rows);
    EXPECT_NE(std::system((tool + "detach --conninfo " + Quote(conninfo_) + " --month 200403 2>/dev/null").c_str()), 0);
    // Rows of that month sealed later wait, with the reason, until it is back.
    StoreMinutes(21, 22);
    std::string err;
    EXPECT_EQ(Sync(a, "North", "", &err), 1);
    EXPECT_NE(err.find("detached"), std::string::npos) << err;
    // Attaching the partition again, for the month key range 200403 up to 200404, lets the waiting
    // rows ship.
    server_.Psql("ALTER TABLE minute_row ATTACH PARTITION minute_row_200403 FOR VALUES FROM (200403) TO (200404)", db_);
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
}

TEST_F(CentralSync, ADatabaseOfThePreviousSchemaIsUpgradedKeepingItsRows) {
    {
        // The connection is closed at the end of this block, before the tool connects. It leaves a
        // database at schema version 1 holding a station.
        central::PgConnection db(conninfo_);
        central::UpgradeSchema(db, 1);
        db.Exec("INSERT INTO station (name) VALUES ('Old')");
    }
    const std::string a = NewStation();
    Run(1, day_);
    StoreMinutes(0, 4);
    // An alarm log with a long line, a short line and a damaged one; only the first two become
    // alarm lines.
    std::ofstream(a + "/VelmoraII.alarms")
        << "2004-03-05T07:02:00+00:00\t1\tS1\tShift 1\tCeiling\t50\t40\tALARM\tLimit reached\t-\t-\t-\t-\n"
        << "2004-03-05T07:01:00+00:00\t2\tS2\tShift 1\tSTEL\t9\t8\tALARM\n"
        << "damaged line\n";
    EXPECT_EQ(Sync(a, "North"), 0);
    ExpectCentralEqualsStation(a, "North");
    EXPECT_EQ(server_.Psql("SELECT max(version) FROM schema_version", db_), "2\n");
    EXPECT_EQ(server_.Psql("SELECT string_agg(name, ',' ORDER BY name) FROM station", db_), "North,Old\n");
    EXPECT_EQ(server_.Psql("SELECT station, sensor_no, figure, instant_utc AT TIME ZONE 'UTC' FROM limit_occurrence "
                           "ORDER BY sensor_no", db_),
              "North|1|Ceiling|2004-03-05 07:02:00\nNorth|2|STEL|2004-03-05 07:01:00\n");
    // The log read again from its start (a new log in its place) adds nothing twice.
    server_.Psql("UPDATE station SET alarm_log_offset = 0", db_);
    EXPECT_EQ(Sync(a, "North"), 0);
    EXPECT_EQ(server_.Psql("SELECT count(*) FROM alarm_line", db_), "2\n");

    // A database of a newer schema is left alone, with the reason.
    server_.Psql("INSERT INTO schema_version (version) VALUES (3)", db_);
    std::string err;
    EXPECT_EQ(Sync(a, "North", "", &err), 1);
    EXPECT_NE(err.find("newer than this tool"), std::string::npos) << err;
}

TEST_F(CentralSync, TheCentralShiftReportEqualsTheStationsLineForLine) {
    const std::string a = NewStation();
    // Settings saved at the station and shipped with its data, so the central report can use the
    // same name, units and decimal places.
    GeneralSetup.ClientName = "Acme Works";
    GeneralSetup.Units = "ppm";
    GeneralSetup.DecimalPlaces = 3;
    SetPlaces();
    CheckTableGeneralInformation();
    SaveGenSetup();
    Run(2, day_);
    StoreMinutes(0, 40);
    ASSERT_TRUE(reporter_.texts.empty()) << reporter_.texts.front();
    ASSERT_EQ(Sync(a, "North"), 0);
    const ReportQuery station = ReadReportRecords(GetStoreFile(day_), 2, day_, "Report");
    ASSERT_EQ(station.status, ReportStatus::Records);
    std::string lines;
    for (const auto& l : ReportLines(GeneralSetup.ClientName, station))
        lines += l.text + "\n";
    // The heading, three records, a blank line and the occurrence's seal.
    ASSERT_EQ(ReportLines(GeneralSetup.ClientName, station).size(), 4u + 3 * kRecordLines + 2);
    EXPECT_NE(lines.find("Records sealed: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("8-hour TWA = "), std::string::npos) << lines;

    // The tool, with the station's settings as shipped: the same lines, the same seal. The
    // shift still runs at the station, which says so beside its seal; the central copy
    // cannot know whether it still runs, so its seal line names the seal alone.
    const std::string running = " (as stored at 07:41, shift still running)";
    const size_t note = lines.find(running);
    ASSERT_NE(note, std::string::npos) << lines;
    std::string centralLines = lines;
    centralLines.erase(note, running.size());
    const std::string out = a + "/central.txt";
    const std::string cmd = VELMORA_BUILD_DIR "/velmora-central report --conninfo " + Quote(conninfo_) +
                            " --station North --shift 2 --date 2004-03-05 >" + Quote(out);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream printed;
    printed << in.rdbuf();
    EXPECT_EQ(printed.str(), centralLines);

#ifdef VELMORA_CENTRAL_EXPORT
    // As the report window exports it: PDF pages holding the lines, CSV a row per record.
    const std::string pdf = a + "/central.pdf", csv = a + "/central.csv";
    for (const std::string& form : {"--pdf " + Quote(pdf), "--csv " + Quote(csv)}) {
        const std::string exportCmd = VELMORA_BUILD_DIR "/velmora-central report --conninfo " + Quote(conninfo_) +
                                      " --station North --shift 2 --date 2004-03-05 " + form;
        EXPECT_EQ(std::system(exportCmd.c_str()), 0) << form;
    }
    ASSERT_EQ(std::system(("pdftotext -layout " + Quote(pdf) + " " + Quote(a + "/pdf.txt")).c_str()), 0);
    std::ifstream pdfText(a + "/pdf.txt");
    std::stringstream pages;
    pages << pdfText.rdbuf();
    std::istringstream expected(centralLines);
    for (std::string text; std::getline(expected, text);) {
        // The text without the spaces around it, which the PDF's text does not keep.
        const ReportLine l{text, false, false};
        const size_t first = l.text.find_first_not_of(' '), last = l.text.find_last_not_of(' ');
        if (first != std::string::npos) {
            EXPECT_NE(pages.str().find(l.text.substr(first, last - first + 1)), std::string::npos) << l.text;
        }
    }
    std::ifstream csvIn(csv);
    std::vector<std::string> rows;
    for (std::string row; std::getline(csvIn, row);)
        rows.push_back(row);
    // The CSV export holds a header and one row per record, 4 rows for three sensors.
    ASSERT_EQ(rows.size(), 4u); // the header and three records
    EXPECT_NE(rows[1].find("S1"), std::string::npos) << rows[1];
#endif

    // Another shift of that day, and a day with nothing, read as empty.
    central::PgConnection db(conninfo_);
    // Shift 3 of the day and day_ + 40, 14 April, hold no records and read as NoRecords.
    EXPECT_EQ(central::ReadCentralReport(db, "North", 3, day_).status, ReportStatus::NoRecords);
    EXPECT_EQ(central::ReadCentralReport(db, "North", 2, day_ + 40).status, ReportStatus::NoRecords);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A month file is known by its name's four-digit year and month, in either case, with or without a
// set-aside suffix. Journals, month 13, two-digit years and other files give 0.
TEST(CentralNames, MonthFilesAndFilesSetAsideAreKnownByTheirMonth) {
    const struct {
        const char* name;
        int month;
    } cases[] = {{"Vl2026_03.mdb", 202603},
                 {"VL2026_12.MDB", 202612},
                 {"Vl2026_03.mdb.damaged-20261213-081500", 202603},
                 {"Vl2026_03.mdb-journal", 0},
                 {"Vl2026_03.mdb.damaged-20261213-081500-journal", 0},
                 {"Vl2026_13.mdb", 0},
                 {"Vl26_03.mdb", 0},
                 {"VelmoraII.mdb", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(central::MonthOfFileName(c.name), c.month) << c.name;
}

// Both the 13-field and the 8-field forms parse, and "-" reads as empty. Rejected lines include
// ones without the state field, with a space instead of T, or with a sensor that is not a number.
TEST(CentralAlarmLines, LinesOfBothWidthsParseAndDamagedOnesDoNot) {
    const auto now = central::ParseAlarmLine(
        "2026-03-29T02:10:00+02:00\t7\tNH3 East\tShift 2\tSTEL\t31.5\t25\tALARM\tLimit reached\t2\toperator\t-\t-");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->sensor, 7);
    EXPECT_EQ(now->figure, "STEL");
    EXPECT_EQ(now->event, "Limit reached");
    EXPECT_EQ(now->level, "2");
    EXPECT_EQ(now->reason, ""); // "-" is none
    const auto old = central::ParseAlarmLine("2004-03-05T07:02:00Z\t1\tS1\t-\tCeiling\t50\t40\tACKNOWLEDGED (Level 2)");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->event, "");
    EXPECT_EQ(old->state, "ACKNOWLEDGED (Level 2)");
    for (const char* bad : {"", "damaged line", "2004-03-05T07:02:00Z\t1\tS1\t-\tCeiling\t50\t40",
                            "2004-03-05 07:02:00\t1\tS1\t-\tCeiling\t50\t40\tALARM",
                            "2004-03-05T07:02:00Z\tx1\tS1\t-\tCeiling\t50\t40\tALARM"})
        EXPECT_FALSE(central::ParseAlarmLine(bad)) << bad;
}

// Only a non-empty password= keyword or a password in a URI counts. A database or user named with
// the word "password" does not.
TEST(CentralConninfo, OnlyAGivenPasswordCounts) {
    const struct {
        const char* conninfo;
        bool holds;
    } cases[] = {{"host=db dbname=velmora", false},
                 {"service=central", false},
                 {"dbname=password_archive user=password", false},
                 {"host=db password=x", true},
                 {"host=db password=''", false},
                 {"postgresql://velmora:secret@db/velmora", true},
                 {"postgresql://velmora@db/velmora", false}};
    for (const auto& c : cases)
        EXPECT_EQ(central::ConninfoHoldsPassword(c.conninfo), c.holds) << c.conninfo;
}

} // namespace
} // namespace velmora
