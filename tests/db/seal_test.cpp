// The seal chain against a month file written by the real store under the fake clock, and
// altered afterwards the way someone holding the store password could: every alteration
// must fail the check naming the first seal that no longer holds.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "db/audit_row.h"
#include "db/dao/dao.h"
#include "db/dao/sql_plan.h"
#include "db/minute_history.h"
#include "db/seal.h"
#include "db/seal_sql.h"
#include "db/seal_verify.h"
#include "db/store.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/page_damage.h"
#include "tests/db/seal_forgery.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 1440;

class SealTest : public test::DbTest {
  protected:
    test::RecordingReporter reporter;
    test::FakeClock clock;
    const double day = MakeDate(2004, 3, 5, 7, 0, 0);

    void SetUp() override {
        ResetRecords();
        MaxSensorNumber = 3;
        RedimSensors();
        for (int n = 1; n <= 3; ++n)
            Sensors[n].Name = "S" + std::to_string(n);
        Sensors[1].Enabled = Sensors[2].Enabled = 1;
    }

    std::string March() const { return GetStoreFile(day); }
    std::string Folder() const { return folder.path() + "/Velmora"; }

    static void Run(int s, double start) {
        for (int k = 1; k <= 4; ++k)
            Shifts[k].Running = 0;
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = start + 8.0 / 24;
        CheckTableStoreData(static_cast<int16_t>(s));
    }

    // The minute sequence after `minute`: sensors 1 and 2 with different averages and every
    // record figure of its own, so that swapping two rows changes something.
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

    // One audit write, as the trail makes it: its rows inserted and sealed in one open.
    void WriteAudit(const std::string& file, std::vector<std::string> events) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        db.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kAuditTable +
                   " (Audit_No INTEGER PRIMARY KEY, Utc REAL, Utc_Offset SMALLINT, Os_User TEXT, Level SMALLINT, "
                   "Event TEXT, Subject TEXT, Old_Value TEXT, New_Value TEXT)");
        std::vector<AuditRow> rows;
        for (const std::string& e : events) {
            AuditRow r;
            r.utc = clock.Now();
            r.osUser = "operator";
            r.level = 2;
            r.event = e;
            r.subject = "Sensor 1";
            r.oldValue = "5";
            r.newValue = "6";
            db.Execute(std::string("INSERT INTO ") + kAuditTable +
                       " (Utc, Utc_Offset, Os_User, Level, Event, Subject, Old_Value, New_Value) VALUES (" +
                       std::to_string(r.utc) + ", 0, 'operator', 2, '" + e + "', 'Sensor 1', '5', '6')");
            r.auditNo = sqlite3_last_insert_rowid(RawHandle(db));
            rows.push_back(r);
        }
        SealAuditRows(db, rows);
        db.Close();
    }

    // The March file: seals 1 (audit), 2 (shift 1's only minute, 07:00), 3-6 (shift 2,
    // 07:01-07:04), 7 (audit), 8-10 (shift 3, 07:05-07:07), 11 (audit), 12 (shift 3, 07:08).
    void WriteMonth() {
        clock.Set(day);
        WriteAuditAfterFile({"Setup saved", "Limit changed"});
        Run(1, day);
        StoreMinute(day);
        Run(2, day + kMinute);
        for (int k = 1; k <= 4; ++k)
            StoreMinute(day + k * kMinute);
        WriteAudit(March(), {"Alarm acknowledged", "Report printed"});
        Run(3, day + 5 * kMinute);
        for (int k = 5; k <= 7; ++k)
            StoreMinute(day + k * kMinute);
        WriteAudit(March(), {"Password level changed", "Report exported"});
        StoreMinute(day + 8 * kMinute);
        ASSERT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    }
    void WriteAuditAfterFile(std::vector<std::string> events) {
        Run(1, day); // makes the file
        WriteAudit(March(), std::move(events));
    }

    // Runs SQL on the file beside the program, with the store password.
    void Tamper(const std::string& file, const std::string& sql) { test::Tamper(file, sql); }
    // Recomputes the chain after an alteration of `shift`'s records, as a forger would.
    void Reseal(const std::string& file, int shift) { test::Reseal(file, shift); }
};

TEST_F(SealTest, AnUntouchedMonthPassesWithItsMinutesAndSeals) {
    WriteMonth();
    const FolderCheck check = CheckFolder(Folder(), std::nullopt);
    ASSERT_EQ(check.files.size(), 1u);
    EXPECT_EQ(check.lines.front(),
              "PASS Vl2004_03.mdb: 9 minutes, 2004-03-05 07:00 to 2004-03-05 07:08, seals 1\u201312");
    EXPECT_EQ(check.lines.back(), "1 file checked: 1 passed, 0 failed, 0 unsealed");
    EXPECT_EQ(check.exitCode, 0);
    // The paper seal of shift 2's occurrence is its last minute's, 07:04, seal 6.
    const SealRef paper = SealOfOccurrence(2, day + kMinute);
    EXPECT_EQ(paper.no, 6);
    EXPECT_EQ(CheckFolder(Folder(), PaperSeal{paper.no, SealLinkText(paper.link)}).exitCode, 0);
    EXPECT_EQ(CheckFolder(Folder(), PaperSeal{paper.no, "0000-0000-0000-0000"}).exitCode, 1);
    EXPECT_EQ(SealOfOccurrence(3, day + 5 * kMinute).no, 12);
    EXPECT_EQ(SealOfOccurrence(4, day).no, 0); // no such occurrence
}

// The store seals the values it binds instead of reading its rows back: every value it can
// write must be held by the file exactly as it was sealed, or the check (which reads the
// rows) fails on a file nobody altered.
TEST_F(SealTest, EveryValueTheStoreWritesIsHeldExactlyAsSealed) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        float figure;  // record figures (Single)
        double time;   // a record time (Date)
        std::string name;
        float average; // the minute average (a row is stored for a finite one only)
        float samples;
    } cases[] = {
        {"zeros of both signs", -0.0f, -0.0, "", -0.0f, 1},
        {"subnormals", tiny, 4.9406564584124654e-324, "x", -tiny, 1},
        {"the largest magnitudes", -big, std::numeric_limits<double>::max(), std::string(3000, 'n'), big, 1e9f},
        {"not finite", nan, -std::numeric_limits<double>::infinity(), "12", std::numeric_limits<float>::min(), 32767},
        {"infinities", inf, std::numeric_limits<double>::quiet_NaN(), "quote ' \" tab\t \xc3\xa9", nan, 2},
        {"everyday figures", 0.1f, day + 0.3 / 1440, "CO 2", 0.1f, 12},
    };
    Run(1, day);
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int n = 1; n <= 3; ++n) {
            Sensors[n].Name = n == 2 ? c.name : "S" + std::to_string(n);
            Sensors[n].MinuteAvg = n == 1 ? c.average : 5.0f;
            Sensors[n].SampleCount = c.samples;
            Sensors[n].Min[1] = c.figure;
            Sensors[n].Max[1] = n == 2 ? -c.figure : c.figure;
            Sensors[n].Av8Hr[1] = c.figure;
            Sensors[n].Stel[1][1] = c.figure;
            Sensors[n].MaxTime[1] = c.time;
        }
        clock.Set(day + ++k * kMinute + 65.0 / 86400);
        Shift_StoreData();
        EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
        const FolderCheck check = CheckFolder(Folder(), std::nullopt);
        EXPECT_EQ(check.exitCode, 0) << check.lines.front();
        reporter.texts.clear();
    }
}

// A minute whose seal cannot be written is not committed at all: its records stay as the
// minute before left them and its rows are held for the next store.
TEST_F(SealTest, AMinuteThatCannotBeSealedLeavesTheFileAsItWas) {
    WriteMonth();
    Tamper(March(), "DROP TABLE Seal_Records");
    const std::string before = folder.path() + "/before.mdb";
    std::filesystem::copy_file(March(), before);
    const auto contents = [](const std::string& file) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, true, kStoreConnect);
        std::string all;
        for (const char* table : {"Store_Data", "Minute_Utc", "Seal_Chain", "Minute_Replaced"}) {
            seal_sql::Stmt q(RawHandle(db), std::string("SELECT * FROM ") + table + " ORDER BY 1, 2, 3, 4");
            while (q.Next())
                seal_form::AppendColumns(all, q.get(), 0, sqlite3_column_count(q.get()));
        }
        db.Close();
        return all;
    };
    StoreMinute(day + 9 * kMinute);
    EXPECT_FALSE(reporter.texts.empty());
    EXPECT_GT(HeldMinuteRows(), 0u);
    EXPECT_EQ(contents(March()), contents(before));
    ClearHeldMinuteRows();
}

// Each alteration at the first, a middle and the last seal of its kind.
struct TamperCase {
    const char* what;
    const char* sql; // %1 is the seal, %2 the shift of the occurrence it last sealed
    int seal[3];     // the seal altered, at the first, a middle and the last position
    int shift[3];
};

std::string Fill(std::string sql, int seal, int shift) {
    for (size_t at; (at = sql.find("%1")) != std::string::npos;)
        sql.replace(at, 2, std::to_string(seal));
    for (size_t at; (at = sql.find("%2")) != std::string::npos;)
        sql.replace(at, 2, std::to_string(shift));
    return sql;
}

const TamperCase kTampering[] = {
    {"a minute value changed", "UPDATE Minute_Utc SET Minute_Avg = Minute_Avg + 0.5 WHERE Seal_No = %1 AND Sensor_No = 2",
     {2, 4, 12}, {0, 0, 0}},
    {"a minute row deleted", "DELETE FROM Minute_Utc WHERE Seal_No = %1 AND Sensor_No = 1", {2, 4, 12}, {0, 0, 0}},
    {"a minute row inserted",
     "INSERT INTO Minute_Utc SELECT 3, Minute_Utc, Utc_Offset, Minute_Avg, Samples, Seal_No FROM Minute_Utc "
     "WHERE Seal_No = %1 AND Sensor_No = 1",
     {2, 4, 12}, {0, 0, 0}},
    {"two minute rows swapped",
     "UPDATE Minute_Utc SET Minute_Avg = (SELECT sum(Minute_Avg) FROM Minute_Utc WHERE Seal_No = %1) - Minute_Avg "
     "WHERE Seal_No = %1",
     {2, 4, 12}, {0, 0, 0}},
    {"a record value changed", "UPDATE Store_Data SET Max = Max + 1 WHERE Shift_No = %2 AND Sensor_No = 1",
     {2, 6, 12}, {1, 2, 3}},
    {"a record deleted", "DELETE FROM Store_Data WHERE Shift_No = %2 AND Sensor_No = 2", {2, 6, 12}, {1, 2, 3}},
    {"a record inserted", "INSERT INTO Store_Data SELECT * FROM Store_Data WHERE Shift_No = %2 AND Sensor_No = 1",
     {2, 6, 12}, {1, 2, 3}},
    {"two records swapped",
     "UPDATE Store_Data SET Max = (SELECT sum(Max) FROM Store_Data WHERE Shift_No = %2 AND Sensor_No <= 2) - Max "
     "WHERE Shift_No = %2 AND Sensor_No <= 2",
     {2, 6, 12}, {1, 2, 3}},
    {"an audit value changed",
     "UPDATE Audit_Trail SET New_Value = '7' WHERE Audit_No = (SELECT min(Audit_No) FROM Audit_Trail WHERE Seal_No = %1)",
     {1, 7, 11}, {0, 0, 0}},
    {"an audit row deleted",
     "DELETE FROM Audit_Trail WHERE Audit_No = (SELECT max(Audit_No) FROM Audit_Trail WHERE Seal_No = %1)",
     {1, 7, 11}, {0, 0, 0}},
    {"an audit row inserted",
     "INSERT INTO Audit_Trail (Utc, Utc_Offset, Os_User, Level, Event, Subject, Old_Value, New_Value, Seal_No) "
     "SELECT Utc, Utc_Offset, Os_User, Level, 'Setup saved', Subject, '1', '2', Seal_No FROM Audit_Trail "
     "WHERE Seal_No = %1 LIMIT 1",
     {1, 7, 11}, {0, 0, 0}},
    {"two audit rows swapped",
     "UPDATE Audit_Trail SET Event = CASE WHEN Audit_No = (SELECT min(Audit_No) FROM Audit_Trail WHERE Seal_No = %1) "
     "THEN (SELECT Event FROM Audit_Trail WHERE Seal_No = %1 ORDER BY Audit_No DESC LIMIT 1) "
     "ELSE (SELECT Event FROM Audit_Trail WHERE Seal_No = %1 ORDER BY Audit_No LIMIT 1) END WHERE Seal_No = %1",
     {1, 7, 11}, {0, 0, 0}},
    {"a seal altered", "UPDATE Seal_Chain SET Utc = Utc + 1 WHERE Seal_No = %1", {1, 7, 12}, {0, 0, 0}},
    {"a seal deleted", "DELETE FROM Seal_Chain WHERE Seal_No = %1", {1, 7, 12}, {0, 0, 0}},
    {"the tail cut off",
     "DELETE FROM Seal_Chain WHERE Seal_No >= %1; DELETE FROM Seal_Records WHERE Seal_No >= %1; "
     "DELETE FROM Minute_Utc WHERE Seal_No >= %1; DELETE FROM Audit_Trail WHERE Seal_No >= %1",
     {2, 7, 12}, {0, 0, 0}},
};

TEST_F(SealTest, EveryAlterationFailsNamingTheFirstBadSeal) {
    WriteMonth();
    const std::string pristine = folder.path() + "/pristine.mdb";
    std::filesystem::copy_file(March(), pristine);
    for (const TamperCase& c : kTampering) {
        for (int at = 0; at < 3; ++at) {
            SCOPED_TRACE(std::string(c.what) + " at seal " + std::to_string(c.seal[at]));
            std::filesystem::copy_file(pristine, March(), std::filesystem::copy_options::overwrite_existing);
            Tamper(March(), Fill(c.sql, c.seal[at], c.shift[at]));
            const FolderCheck check = CheckFolder(Folder(), std::nullopt);
            ASSERT_EQ(check.files.size(), 1u);
            EXPECT_EQ(check.files[0].outcome, FileCheck::Outcome::Fail) << check.lines.front();
            EXPECT_EQ(check.files[0].firstBadSeal, c.seal[at]) << check.lines.front();
            EXPECT_EQ(check.lines.front().rfind("FAIL Vl2004_03.mdb: ", 0), 0u) << check.lines.front();
            EXPECT_EQ(check.exitCode, 1);
        }
    }
}

TEST_F(SealTest, TheFailureNamesTheMinuteTheOccurrenceOrTheAuditEntry) {
    WriteMonth();
    const std::string pristine = folder.path() + "/pristine.mdb";
    std::filesystem::copy_file(March(), pristine);
    const struct {
        const char* sql;
        const char* line;
    } cases[] = {
        {"UPDATE Minute_Utc SET Minute_Avg = 1 WHERE Seal_No = 4 AND Sensor_No = 2",
         "FAIL Vl2004_03.mdb: minute 2004-03-05 07:02 altered after seal 4"},
        {"DELETE FROM Minute_Utc WHERE Seal_No = 4 AND Sensor_No = 1",
         "FAIL Vl2004_03.mdb: minute 2004-03-05 07:02 altered after seal 4 (1 rows found, 2 sealed)"},
        {"UPDATE Store_Data SET Max = 0 WHERE Shift_No = 2",
         "FAIL Vl2004_03.mdb: records of shift 2 started 2004-03-05 07:01 altered after seal 6"},
        {"UPDATE Audit_Trail SET Old_Value = '4' WHERE Seal_No = 7",
         "FAIL Vl2004_03.mdb: audit entries from 3 altered after seal 7"},
    };
    for (const auto& c : cases) {
        std::filesystem::copy_file(pristine, March(), std::filesystem::copy_options::overwrite_existing);
        Tamper(March(), c.sql);
        EXPECT_EQ(CheckFolder(Folder(), std::nullopt).lines.front(), c.line) << c.sql;
    }
}

// Someone with the password who alters a record and recomputes the chain after it gets
// a file whose seals all hold: only the seal printed on the report shows it.
TEST_F(SealTest, AChainRecomputedWithThePasswordFailsOnlyAgainstThePaperSeal) {
    WriteMonth();
    const SealRef paper = SealOfOccurrence(2, day + kMinute);
    ASSERT_EQ(paper.no, 6);
    Tamper(March(), "UPDATE Store_Data SET Max = Max + 1 WHERE Shift_No = 2 AND Sensor_No = 1");
    ASSERT_EQ(CheckFolder(Folder(), std::nullopt).exitCode, 1);
    Reseal(March(), 2);
    const FolderCheck plain = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(plain.exitCode, 0) << plain.lines.front();
    const FolderCheck withPaper = CheckFolder(Folder(), PaperSeal{paper.no, SealLinkText(paper.link)});
    EXPECT_EQ(withPaper.exitCode, 1);
    EXPECT_EQ(withPaper.lines[1].rfind("FAIL seal 6 ", 0), 0u) << withPaper.lines[1];
}

// The chain goes on from March into April, and a rebuilt or broken March shows in April.
TEST_F(SealTest, TheChainContinuesIntoTheNextMonth) {
    WriteMonth();
    const double april = MakeDate(2004, 4, 1, 6, 0, 0);
    Run(1, april);
    StoreMinute(april);
    StoreMinute(april + kMinute);
    const std::string aprilFile = GetStoreFile(april);
    {
        const FolderCheck check = CheckFolder(Folder(), std::nullopt);
        ASSERT_EQ(check.files.size(), 2u);
        EXPECT_EQ(check.files[1].prevFile, "Vl2004_03.mdb");
        EXPECT_EQ(check.files[1].prevNo, 12);
        EXPECT_EQ(check.lines[1], "PASS Vl2004_04.mdb: 2 minutes, 2004-04-01 06:00 to 2004-04-01 06:01, seals 1\u20132");
        EXPECT_EQ(check.exitCode, 0);
    }
    // March's last seal cut off (with its minute): March alone still looks whole, April does not.
    const std::string pristine = folder.path() + "/pristine.mdb";
    std::filesystem::copy_file(March(), pristine);
    Tamper(March(), "DELETE FROM Seal_Chain WHERE Seal_No = 12; DELETE FROM Minute_Utc WHERE Seal_No = 12; "
                    "DELETE FROM Seal_Records WHERE Seal_No = 12; UPDATE Store_Data SET Seal_No = 10 WHERE Shift_No = 3");
    {
        const FolderCheck check = CheckFolder(Folder(), std::nullopt);
        EXPECT_EQ(check.lines[1], "FAIL Vl2004_04.mdb: seal 1 does not follow seal 12 of Vl2004_03.mdb");
        EXPECT_EQ(check.exitCode, 1);
    }
    // March missing: April is the first file of the folder, its link is noted as unchecked.
    std::filesystem::remove(March());
    {
        const FolderCheck check = CheckFolder(Folder(), std::nullopt);
        ASSERT_EQ(check.files.size(), 1u);
        EXPECT_EQ(check.exitCode, 0);
        EXPECT_NE(check.lines[1].find("not in the folder"), std::string::npos) << check.lines[1];
    }
    // Back, and April's chain started afresh (a forger rebuilding April from the start).
    std::filesystem::copy_file(pristine, March());
    Tamper(aprilFile, "UPDATE Seal_Chain SET Prev_File = '', Prev_Seal_No = 0, Prev_Link = zeroblob(32) WHERE Seal_No = 1");
    {
        const FolderCheck check = CheckFolder(Folder(), std::nullopt);
        EXPECT_EQ(check.files[1].outcome, FileCheck::Outcome::Fail) << check.lines[1];
        EXPECT_EQ(check.files[1].firstBadSeal, 1);
    }
}

// A file written before sealing is reported unsealed, not failed; written on after the
// change, its old rows are counted in its first seal and their number is held to it.
TEST_F(SealTest, AFileFromBeforeIsUnsealedAndItsOldRowsAreCountedWhenWrittenOn) {
    const std::string file = March();
    Run(1, day);
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        std::vector<MinuteHistoryRow> rows;
        for (int k = 0; k < 3; ++k)
            rows.push_back({MinuteNumber(day) + k - 10, 1.5f, 1, 0, 12});
        WriteMinuteHistory(db, rows); // as written before: no seal
        db.Close();
    }
    FolderCheck check = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(check.lines.front(), "UNSEALED Vl2004_03.mdb: written before records were sealed");
    EXPECT_EQ(check.lines.back(), "1 file checked: 0 passed, 0 failed, 1 unsealed");
    EXPECT_EQ(check.exitCode, 0);

    StoreMinute(day);
    check = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(check.files[0].outcome, FileCheck::Outcome::Pass) << check.lines.front();
    EXPECT_EQ(check.files[0].minutes, 4);
    Tamper(file, "DELETE FROM Minute_Utc WHERE Seal_No IS NULL AND Minute_Utc = " + std::to_string(MinuteNumber(day) - 9));
    check = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(check.files[0].firstBadSeal, 1) << check.lines.front();
}

// A minute stored again replaces its row; the seal that wrote the first row still holds.
TEST_F(SealTest, AMinuteStoredAgainKeepsTheSealOfTheRowItReplaced) {
    WriteMonth();
    Sensors[1].MinuteAvg = 99; // the clock set back over 07:02, stored with other figures
    StoreMinute(day + 2 * kMinute);
    const FolderCheck check = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(check.exitCode, 0) << check.lines.front();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    Tamper(March(), "UPDATE Minute_Replaced SET Minute_Avg = 1");
    const FolderCheck after = CheckFolder(Folder(), std::nullopt);
    EXPECT_EQ(after.files[0].firstBadSeal, 4) << after.lines.front();
    EXPECT_EQ(after.lines.front(), "FAIL Vl2004_03.mdb: minute 2004-03-05 07:02 altered after seal 4");
}

// A damaged file set aside: the new file of that name goes on from the last seal that can
// still be read in the one set aside, and the check follows the chain into it.
TEST_F(SealTest, ANewFileAfterASetAsideFollowsTheFileSetAside) {
    WriteMonth();
    ASSERT_TRUE(test::DamageTable(March(), "Store_Data"));
    StoreMinute(day + 9 * kMinute);
    ASSERT_TRUE(reporter.Contains("was set aside as")) << ::testing::PrintToString(reporter.texts);
    const FolderCheck check = CheckFolder(Folder(), std::nullopt);
    ASSERT_EQ(check.files.size(), 1u);
    EXPECT_EQ(check.files[0].prevFile.rfind("Vl2004_03.mdb.damaged-", 0), 0u) << check.files[0].prevFile;
    EXPECT_EQ(check.files[0].prevNo, 12);
    EXPECT_EQ(check.exitCode, 0) << check.lines.front();
    // The file set aside taken away: the link into it can no longer be shown.
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) std::filesystem::remove(e.path());
    EXPECT_EQ(CheckFolder(Folder(), std::nullopt).exitCode, 1);
}

TEST_F(SealTest, DamageAndAWrongPasswordFailAndNothingToCheckCannotRun) {
    WriteMonth();
    EXPECT_EQ(CheckFolder(folder.path() + "/nowhere", std::nullopt).exitCode, 2);
    EXPECT_EQ(CheckFolder(folder.path(), std::nullopt).exitCode, 2); // no month files there
    // Another program's file under a month file's name.
    {
        test::RawDb other(Folder() + "/Vl2004_02.mdb", "another password");
        other.Exec("CREATE TABLE t (x)");
    }
    const FolderCheck check = CheckFolder(Folder(), std::nullopt);
    ASSERT_EQ(check.files.size(), 2u);
    EXPECT_EQ(check.lines[0].rfind("FAIL Vl2004_02.mdb: does not open", 0), 0u) << check.lines[0];
    EXPECT_EQ(check.exitCode, 1);
}

// The tool as an inspector runs it: its lines and its exit status.
TEST_F(SealTest, TheToolPrintsALinePerFileAndTellsByItsExitStatus) {
    WriteMonth();
    const auto run = [&](const std::string& args, std::string& out) {
        const std::string cmd = std::string(VELMORA_BUILD_DIR) + "/velmora-verify " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        out.clear();
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        const int status = p ? ::pclose(p) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    EXPECT_EQ(run(Folder(), out), 0) << out;
    EXPECT_EQ(out, "PASS Vl2004_03.mdb: 9 minutes, 2004-03-05 07:00 to 2004-03-05 07:08, seals 1\u201312\n"
                   "1 file checked: 1 passed, 0 failed, 0 unsealed\n");
    const SealRef paper = SealOfOccurrence(3, day + 5 * kMinute);
    EXPECT_EQ(run(Folder() + " --seal " + std::to_string(paper.no) + " " + SealLinkText(paper.link), out), 0) << out;
    EXPECT_EQ(run(Folder() + " --seal 12 ffff-0000-ffff-0000", out), 1) << out;
    EXPECT_EQ(run(Folder() + " --seal", out), 2) << out;
    EXPECT_EQ(run(folder.path() + "/nowhere", out), 2) << out;
    Tamper(March(), "UPDATE Minute_Utc SET Samples = 11 WHERE Seal_No = 5 AND Sensor_No = 1");
    EXPECT_EQ(run(Folder(), out), 1) << out;
    EXPECT_EQ(out.rfind("FAIL Vl2004_03.mdb: minute 2004-03-05 07:03 altered after seal 5\n", 0), 0u) << out;
}

} // namespace
} // namespace velmora
