// velmora-verify --central against a real PostgreSQL server: a station's folder shipped by
// the built velmora-sync compares equal; a seal taken out of the central copy, one altered
// there, and seals written after the last shipping are each named; a server that cannot be
// reached and half-given arguments are a check that could not run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/store.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/central/pg_server.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs a built tool with the test server's password file; its output with standard error.
ToolRun Tool(const std::string& passFile, const std::string& args) {
    const std::string cmd = "PGPASSFILE=" + Quote(passFile) + " " + args + " 2>&1";
    ToolRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class VerifyCentral : public ::testing::Test {
  protected:
    test::ProgramStateReset state_;
    test::RecordingReporter reporter_;
    test::FakeClock clock_;
    test::PgServer server_;
    const double day_ = MakeDate(2004, 3, 5, 7, 0, 0);
    std::string folder_, conninfo_;

    void SetUp() override {
        char pattern[] = "/tmp/velmora_verify_central_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directory(folder_ + "/Velmora");
        SetProgramFolder(folder_);
        SetProgramPaths();
        MaxSensorNumber = 2;
        RedimSensors();
        for (int n = 1; n <= 2; ++n) {
            Sensors[n].Name = "S" + std::to_string(n);
            Sensors[n].Enabled = 1;
        }
        Shifts[1].Running = 1;
        Shifts[1].StartTime = day_;
        Shifts[1].StopTime = day_ + 8.0 / 24;
        CheckTableStoreData(1);
        server_.WritePassFile();
        server_.CreateDatabase("records");
        conninfo_ = server_.Conninfo("records");
    }
    void TearDown() override {
        SetProgramFolder("");
        SetProgramPaths();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The program's minute store for minutes from..to after day_: one seal each.
    void StoreMinutes(int from, int to) {
        for (int k = from; k <= to; ++k) {
            for (int n = 1; n <= 2; ++n) {
                Sensors[n].MinuteAvg = static_cast<float>(10 * n + k) + 0.1f;
                Sensors[n].SampleCount = 12;
            }
            clock_.Set(day_ + k / 1440.0 + 65.0 / 86400);
            Shift_StoreData();
        }
    }
    ToolRun Sync() {
        return Tool(server_.PassFile(), VELMORA_BUILD_DIR "/velmora-sync --store " + Quote(folder_ + "/Velmora") +
                                            " --conninfo " + Quote(conninfo_) + " --station North --status " +
                                            Quote(folder_ + "/VelmoraII.central") + " --once");
    }
    ToolRun Verify(const std::string& station = "North", const std::string& conninfo = "") {
        return Tool(server_.PassFile(), VELMORA_BUILD_DIR "/velmora-verify --central " +
                                            Quote(conninfo.empty() ? conninfo_ : conninfo) + " --station " +
                                            Quote(station) + " " + Quote(folder_ + "/Velmora"));
    }
    static bool Has(const ToolRun& r, const std::string& line) {
        return ("\n" + r.out).find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_F(VerifyCentral, AShippedChainIsEqualAndEachSealMissingOrAlteredCentrallyIsNamed) {
    StoreMinutes(0, 9);
    ASSERT_EQ(Sync().status, 0);
    ToolRun r = Verify();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r, "Central copy of station North: 10 seals, every one present and equal")) << r.out;

    // Seal 3 taken out, seal 5's link changed, and two minutes sealed after the last run.
    server_.Psql("DELETE FROM seal WHERE seal_no = 3", "records");
    server_.Psql("UPDATE seal SET link = decode(repeat('ab', 32), 'hex') WHERE seal_no = 5", "records");
    StoreMinutes(10, 11);
    r = Verify();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r, "MISSING Vl2004_03.mdb: seal 3 not in the central copy")) << r.out;
    EXPECT_TRUE(Has(r, "MISSING Vl2004_03.mdb: seals 11\u201312 not in the central copy")) << r.out;
    EXPECT_NE(r.out.find("DIFFERENT Vl2004_03.mdb: seal 5: station "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", central abab-abab-abab-abab\n"), std::string::npos) << r.out;
    EXPECT_TRUE(Has(r, "Central copy of station North: 3 missing, 1 different, 0 not at the station, of 12 seals"))
        << r.out;

    // Another station's name: nothing of this folder is there.
    r = Verify("South");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r, "MISSING Vl2004_03.mdb: seals 1\u201312 not in the central copy")) << r.out;
}

TEST_F(VerifyCentral, AServerThatCannotBeReachedOrHalfGivenArgumentsCannotRun) {
    StoreMinutes(0, 2);
    server_.Stop();
    ToolRun r = Verify();
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("velmora-verify: the central database: "), std::string::npos) << r.out;

    r = Tool(server_.PassFile(), VELMORA_BUILD_DIR "/velmora-verify --central " + Quote(conninfo_) + " " +
                                     Quote(folder_ + "/Velmora"));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("usage: velmora-verify"), std::string::npos) << r.out;
}

} // namespace
} // namespace velmora
