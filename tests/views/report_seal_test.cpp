// The seal line that ends a shift report, against month files written by the real store
// under the fake clock: the line names the seal the records were read under, says so
// when there is none or it cannot be read, and the seal copied from it pins the records
// even against someone who recomputes the whole chain with the store password.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "db/report_query.h"
#include "db/seal.h"
#include "db/seal_verify.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/seal_forgery.h"
#include "tests/fakes/fakes.h"
#include "views/report_lines.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 1440;

class ReportSealTest : public test::DbTest {
  protected:
    test::RecordingReporter reporter;
    test::FakeClock clock;
    const double day = MakeDate(2004, 3, 5, 7, 0, 0);

    void SetUp() override {
        ResetRecords();
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppm";
        SetPlaces();
        MaxSensorNumber = 3;
        RedimSensors();
        for (int n = 1; n <= 3; ++n)
            Sensors[n].Name = "S" + std::to_string(n);
        Sensors[1].Enabled = Sensors[2].Enabled = 1;
    }

    std::string March() const { return GetStoreFile(day); }
    std::string Folder() const { return folder.path() + "/Velmora"; }

    // Shift s runs from `start`; its records say it stops at `stop`.
    static void Run(int s, double start, double stop) {
        for (int k = 1; k <= 4; ++k)
            Shifts[k].Running = 0;
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = stop;
        CheckTableStoreData(static_cast<int16_t>(s));
    }

    // The store's minute after `minute`, one seal, with figures of its own.
    void StoreMinute(double minute) {
        const int k = static_cast<int>((minute - day) / kMinute + 0.5);
        for (int n = 1; n <= 3; ++n) {
            Sensors[n].MinuteAvg = static_cast<float>(10 * n + k) + 0.25f;
            Sensors[n].SampleCount = 12;
            for (int s = 1; s <= 4; ++s) {
                Sensors[n].Max[s] = static_cast<float>(100 * n + k);
                Sensors[n].MaxTime[s] = minute;
            }
        }
        clock.Set(minute + 65.0 / 86400);
        Shift_StoreData();
    }

    // Seals 1 (shift 1, 07:00), 2-5 (shift 2, 07:01-07:04, stopping at 07:04), 6-7 (shift 3
    // from 07:05); the clock at 07:07, shift 3 running.
    void WriteMonth() {
        Run(1, day, day);
        StoreMinute(day);
        Run(2, day + kMinute, day + 4 * kMinute);
        for (int k = 1; k <= 4; ++k)
            StoreMinute(day + k * kMinute);
        Run(3, day + 5 * kMinute, day + 8.0 / 24);
        for (int k = 5; k <= 6; ++k)
            StoreMinute(day + k * kMinute);
        ASSERT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    }

    ReportQuery Read(int16_t shift) const { return ReadReportRecords(March(), shift, day, "test"); }
    static std::vector<std::string> SealLines(const ReportQuery& query) {
        return SealLineTexts(ReportLines("XYZ Corporation", query));
    }
    static std::string LineOf(const SealRef& seal) { return kSealLinePrefix + SealText(seal); }

    // velmora-verify as built, as an inspector runs it; its output in `out`.
    static int Verify(const std::string& args, std::string& out) {
        const std::string cmd = std::string(VELMORA_BUILD_DIR) + "/velmora-verify " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        out.clear();
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        const int status = p ? ::pclose(p) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The paper as an inspector gets it: the seal is read off the report's last line, typed
// into the verify tool, and confirmed; after a record is altered and the whole chain
// recomputed with the password the file passes on its own, but not with the paper's seal,
// and the report built now ends with another seal than the paper.
TEST_F(ReportSealTest, TheSealOnThePaperConfirmsTheRecordsUntilTheChainIsRecomputed) {
    WriteMonth();
    const std::vector<ReportLine> lines = ReportLines("XYZ Corporation", Read(2));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, "");
    const std::string paper = lines.back().text;
    // The last seal that wrote shift 2's records: its 07:04 minute.
    EXPECT_EQ(paper, LineOf(SealOfOccurrence(2, day + kMinute)));
    std::istringstream words(paper.substr(std::string(kSealLinePrefix).size()));
    std::string no, link;
    words >> no >> link;
    ASSERT_EQ(no, "5") << paper;
    ASSERT_EQ(link.size(), 19u) << paper;

    std::string out;
    EXPECT_EQ(Verify(Folder() + " --seal " + no + " " + link, out), 0) << out;
    EXPECT_NE(out.find("PASS seal 5 " + link + ": held by Vl2004_03.mdb\n"), std::string::npos) << out;

    test::Tamper(March(), "UPDATE Store_Data SET Max = Max + 1 WHERE Shift_No = 2 AND Sensor_No = 1");
    test::Reseal(March(), 2);
    EXPECT_EQ(Verify(Folder(), out), 0) << "the recomputed chain holds on its own: " << out;
    EXPECT_EQ(Verify(Folder() + " --seal " + no + " " + link, out), 1) << out;
    EXPECT_NE(out.find("FAIL seal 5 " + link + ": no file holds it"), std::string::npos) << out;
    const std::vector<std::string> now = SealLines(Read(2));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].rfind(std::string(kSealLinePrefix) + "5 ", 0), 0u) << now[0];
    EXPECT_NE(now[0], paper);
}

// A running occurrence is sealed again each minute: its line names the seal of the records
// as read, says so, and that seal stays confirmable after later ones follow it.
TEST_F(ReportSealTest, ARunningOccurrenceShowsTheSealOfItsRecordsAsReadAndThatSealStays) {
    WriteMonth();
    const ReportQuery first = Read(3);
    ASSERT_EQ(first.seals.size(), 1u);
    EXPECT_EQ(first.seals[0].seal.no, 7);
    EXPECT_EQ(SealLines(first),
              (std::vector<std::string>{LineOf(first.seals[0].seal) + " (as stored at 07:07, shift still running)"}));

    StoreMinute(day + 7 * kMinute);
    const ReportQuery later = Read(3);
    ASSERT_EQ(later.seals.size(), 1u);
    EXPECT_EQ(later.seals[0].seal.no, 8);
    EXPECT_EQ(SealLines(later),
              (std::vector<std::string>{LineOf(later.seals[0].seal) + " (as stored at 07:08, shift still running)"}));
    const FolderCheck check = CheckFolder(Folder(), PaperSeal{7, SealLinkText(first.seals[0].seal.link)});
    EXPECT_EQ(check.exitCode, 0) << check.lines.front();

    // Ended (the run control stopped it and its stop minute is over): the seal alone.
    Shifts[3].Running = 0;
    clock.Set(day + 8.0 / 24 + kMinute);
    const ReportQuery ended = Read(3);
    ASSERT_EQ(ended.seals.size(), 1u);
    EXPECT_EQ(SealLines(ended), (std::vector<std::string>{LineOf(ended.seals[0].seal)}));
}

// A shift that started twice on the day shows both occurrences: each gets the line of its
// own last seal, naming its start, since neither seal names the other's records.
TEST_F(ReportSealTest, EachOccurrenceOfTheReportHasItsOwnSealLine) {
    Run(2, day + kMinute, day + 2 * kMinute);
    StoreMinute(day + kMinute);
    StoreMinute(day + 2 * kMinute); // seal 2
    Run(2, day + 10 * kMinute, day + 8.0 / 24);
    StoreMinute(day + 10 * kMinute);
    StoreMinute(day + 11 * kMinute); // seal 4
    ASSERT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    const ReportQuery query = Read(2);
    ASSERT_EQ(query.records.size(), 6u);
    ASSERT_EQ(query.seals.size(), 2u);
    EXPECT_EQ(query.seals[0].seal.no, 2);
    EXPECT_EQ(query.seals[1].seal.no, 4);
    const std::vector<ReportLine> lines = ReportLines("XYZ Corporation", query);
    ASSERT_EQ(lines.size(), 4 + 6 * kRecordLines + 3);
    EXPECT_EQ(lines[4 + 6 * kRecordLines].text, "");
    EXPECT_EQ(lines[4 + 6 * kRecordLines + 1].text,
              LineOf(SealOfOccurrence(2, day + kMinute)) + " (Shift2 started Mar 05, 2004. 07:01Hrs)");
    EXPECT_EQ(lines[4 + 6 * kRecordLines + 2].text, LineOf(SealOfOccurrence(2, day + 10 * kMinute)) +
                                                        " (Shift2 started Mar 05, 2004. 07:10Hrs; as stored at "
                                                        "07:12, shift still running)");
}

// Records from before sealing say they have no seal; records whose seal the file no longer
// gives (the chain table, the seal or its link gone) say it could not be read, the failure
// goes to the status log, and the figures still show: no seal is ever made up.
TEST_F(ReportSealTest, WithoutASealToReadTheLineSaysWhyAndNeverShowsOne) {
    WriteMonth();
    const std::string pristine = folder.path() + "/pristine.mdb";
    std::filesystem::copy_file(March(), pristine);
    const std::string lost = "Records sealed: unknown (the seal could not be read: Seal 5, named by the records, "
                             "is not in the chain.)";
    const struct {
        const char* sql;
        std::string line;
    } cases[] = {
        // Written before this month's sealing began (the file was written on afterwards).
        {"UPDATE Store_Data SET Seal_No = NULL WHERE Shift_No = 2", "Records sealed: none (stored before records were sealed)"},
        {"DELETE FROM Seal_Chain WHERE Seal_No = 5", lost},
        {"UPDATE Seal_Chain SET Link = NULL WHERE Seal_No = 5", lost},
        {"DROP TABLE Seal_Chain", lost},
    };
    for (const auto& c : cases) {
        std::filesystem::copy_file(pristine, March(), std::filesystem::copy_options::overwrite_existing);
        test::Tamper(March(), c.sql);
        reporter.texts.clear();
        const ReportQuery query = Read(2);
        EXPECT_EQ(query.status, ReportStatus::Records) << c.sql;
        EXPECT_EQ(query.records.size(), 3u) << c.sql;
        EXPECT_EQ(SealLines(query), std::vector<std::string>{c.line}) << c.sql;
        const bool failed = c.line == lost;
        ASSERT_EQ(reporter.texts.size(), failed ? 1u : 0u) << c.sql;
        if (failed) {
            EXPECT_NE(reporter.texts[0].find("not in the chain"), std::string::npos) << reporter.texts[0];
        }
    }

    // A month file written by a build from before sealing existed.
    const double start = MakeDate(2004, 3, 5, 22, 0, 0);
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/tests/db/data/Vl2004_03.mdb", March(),
                               std::filesystem::copy_options::overwrite_existing);
    reporter.texts.clear();
    const ReportQuery old = ReadReportRecords(March(), 2, start, "test");
    ASSERT_EQ(old.status, ReportStatus::Records);
    EXPECT_EQ(SealLines(old), std::vector<std::string>{"Records sealed: none (stored before records were sealed)"});
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// A report without records shows no occurrence, so nothing to seal.
TEST_F(ReportSealTest, AReportWithoutRecordsHasNoSealLine) {
    WriteMonth();
    const ReportQuery none = Read(4);
    EXPECT_EQ(none.status, ReportStatus::NoRecords);
    EXPECT_TRUE(none.seals.empty());
    EXPECT_EQ(ReportLines("XYZ Corporation", none).size(), kStatusLine + 1);
}

} // namespace
} // namespace velmora
