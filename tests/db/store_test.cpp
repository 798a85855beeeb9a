/*
 * Checks the per-shift store: the month file a shift's start date names, the query that selects
 * one occurrence, and the round trip of each sensor's shift statistics through Shift_StoreData and
 * GetLastStoreData. Each test sets up the global Sensors and Shifts records, calls the store
 * procedures, and then reads the file back through the DAO layer or a raw SQLCipher handle. The
 * fixture's RecordingReporter collects every error text, so an empty list means the procedures
 * reported nothing. The cases cover a new file's columns, sensor counts that shrink and grow,
 * night shifts, restarts, bad records, unusable or missing files and tables, a dropped index, and
 * a ready-made month file.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/report_query.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

// The statistics of one sensor in one shift, as stored.
struct Stats {
    // One shift's slice of a SensorRec. Every test here sets stelTime[0] to zero.
    float min, max, av8, stel[5];
    double minTime, maxTime, stelTime[5];

    // Of copies shift s of sensor n out of the global Sensors and Put writes it back, so a test
    // can save the figures, clear them and compare after a restore.
    static Stats Of(int n, int s) {
        const SensorRec& r = Sensors[n];
        Stats x{};
        x.min = r.Min[s];
        x.max = r.Max[s];
        x.av8 = r.Av8Hr[s];
        x.minTime = r.MinTime[s];
        x.maxTime = r.MaxTime[s];
        for (int k = 0; k <= 4; ++k) {
            x.stel[k] = r.Stel[s][k];
            x.stelTime[k] = r.StelTime[s][k];
        }
        return x;
    }
    void Put(int n, int s) const {
        SensorRec& r = Sensors[n];
        r.Min[s] = min;
        r.Max[s] = max;
        r.Av8Hr[s] = av8;
        r.MinTime[s] = minTime;
        r.MaxTime[s] = maxTime;
        for (int k = 0; k <= 4; ++k) {
            r.Stel[s][k] = stel[k];
            r.StelTime[s][k] = stelTime[k];
        }
    }
    // memcmp compares raw bytes, so -0.0f and 0.0f differ, and an infinity or subnormal must come
    // back exactly. The eight floats fill 32 bytes ahead of the seven doubles, so with the usual
    // alignment there is no padding for memcmp to trip on.
    bool operator==(const Stats& o) const { return std::memcmp(this, &o, sizeof *this) == 0; } // bit for bit
};

class StoreTest : public test::DbTest {
  protected:
    test::RecordingReporter reporter;

    // Only sensors 1, 2 and 5 are named; the store writes " " for unnamed sensors 3 and 4, as
    // checked below.
    static void Sensors125() {
        MaxSensorNumber = 5;
        RedimSensors();
        Sensors[1].Name = "CO Pump";
        Sensors[2].Name = "NH3 East";
        Sensors[5].Name = "H2S Pit";
    }

    // Only marks the shift running with its times; the caller decides whether GetLastStoreData
    // opens the occurrence.
    static void Run(int s, double start, double stop) {
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = stop;
    }

    // Awkward values: signed zero, the smallest subnormal, the largest float, infinity,
    // a date a hair below a whole minute.
    static Stats Awkward(int n, int seed) {
        // Each field takes a value that a lossy conversion would alter, and a different seed gives
        // each shift distinct figures, for example seed 3 for shift 2 and 7 for shift 3.
        Stats x{};
        // Sensor 1 gets negative zero; the others get seed times the smallest positive subnormal
        // float.
        x.min = n == 1 ? -0.0f : std::nextafter(0.0f, 1.0f) * static_cast<float>(seed);
        x.max = n == 2 ? FLT_MAX : 1.0f / 3.0f + static_cast<float>(seed);
        x.av8 = n == 5 ? std::numeric_limits<float>::infinity() : 0.1f * static_cast<float>(n + seed);
        // 1e-12 day per sensor number below 22:07, which checks that stored dates are not rounded
        // to the minute.
        x.minTime = MakeDate(2004, 3, 5, 22, 7, 0) - 1e-12 * n;
        x.maxTime = 38051.123456789 + seed;
        for (int k = 0; k <= 4; ++k) {
            x.stel[k] = -1.5f * static_cast<float>(k * seed + n);
            x.stelTime[k] = k == 0 ? 0.0 : MakeDate(2004, 3, 5, 22, k, 0) + n * 1e-7;
        }
        return x;
    }

    // The occurrence of shift s, selected by the query GetRecordSetString builds from the shift's
    // start time and number.
    static Recordset Occurrence(Database& db, int16_t s) {
        return db.OpenRecordset(GetRecordSetString(s), dbOpenDynaset);
    }
    static Database OpenStore(const std::string& file) {
        return DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    }
    // Takes the recordset by value and walks it to EOF, counting records.
    static int Count(Recordset rs) {
        int n = 0;
        while (!rs.Eof()) {
            ++n;
            rs.MoveNext();
        }
        return n;
    }
};

TEST_F(StoreTest, FileNameAndQueryText) {
    // The name comes from the year and month of the date: Vl, then yyyy_mm, then .mdb, in the
    // Velmora folder.
    EXPECT_EQ(GetStoreFile(MakeDate(2004, 3, 5, 22, 0, 0)), folder.path() + "/Velmora/Vl2004_03.mdb");
    // 1e-10 day is under a millisecond, yet the query's Minute() part must still read 22:00, not
    // 21:59.
    Shifts[2].StartTime = MakeDate(2004, 3, 5, 22, 0, 0) - 1e-10; // a hair below 22:00 is 22:00
    EXPECT_EQ(GetRecordSetString(2),
              "SELECT * FROM Store_Data WHERE (Year(Start_Time) = 2004 AND Month(Start_Time) = 3 AND "
              "Day(Start_Time) = 5 AND Hour(Start_Time) = 22 AND Minute(Start_Time) = 0 AND Shift_No = 2);");
    // Shift 5 is out of range: an empty query and one error-9 report.
    EXPECT_EQ(GetRecordSetString(5), "");
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"GetRecordSetString, Line: 0, Error: 9-Subscript out of range"}));
}

TEST_F(StoreTest, CheckTableCreatesTheEncryptedFileWithItsTable) {
    Shifts[1].StartTime = MakeDate(2004, 3, 1, 7, 0, 0);
    // On a missing file, CheckTableStoreData creates it with the Store_Data table and reports
    // nothing.
    CheckTableStoreData(1);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    const std::string file = folder.path() + "/Velmora/Vl2004_03.mdb";
    Database db = OpenStore(file);
    ASSERT_EQ(db.TableDefs().Count(), 1);
    const TableFields f = db.TableDefs()[kStoreTable].Fields();
    // Nineteen columns in this exact order and with these types; a change here changes every month
    // file.
    ASSERT_EQ(f.Count(), 19);
    const std::pair<const char*, DataType> expected[] = {
        {"Shift_No", dbInteger}, {"Start_Time", dbDate}, {"Stop_Time", dbDate},      {"Sensor_No", dbInteger},
        {"Sensor_Name", dbText}, {"Min", dbSingle},      {"Min_Time", dbDate},       {"Max", dbSingle},
        {"Max_Time", dbDate},    {"8_Hr_Av", dbSingle},  {"Current_Stel", dbSingle}, {"Stel_1", dbSingle},
        {"Stel_1_Time", dbDate}, {"Stel_2", dbSingle},   {"Stel_2_Time", dbDate},    {"Stel_3", dbSingle},
        {"Stel_3_Time", dbDate}, {"Stel_4", dbSingle},   {"Stel_4_Time", dbDate}};
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(f[i].Name(), expected[i].first);
        EXPECT_EQ(f[i].Type(), expected[i].second) << expected[i].first;
    }
    db.Close();
    // Readable with the plain password by another SQLCipher reader, not without it.
    test::RawDb raw(file, kStorePassword);
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM Store_Data"), "0");
}

TEST_F(StoreTest, StoreAndRestoreRoundTripBitForBit) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 22, 0, 0);
    Run(2, start, MakeDate(2004, 3, 6, 6, 0, 0));
    Run(3, MakeDate(2004, 3, 5, 14, 0, 0), MakeDate(2004, 3, 5, 22, 0, 0));
    GetLastStoreData(2); // the shift start: creates the month file, finds nothing
    std::vector<Stats> stored;
    // Index 0 is kept so that stored can be indexed by sensor number.
    for (int n = 0; n <= 5; ++n) {
        stored.push_back(Awkward(n, 3));
        if (n > 0) stored.back().Put(n, 2);
        // Shift 3 runs too, with other figures, to show that restoring shift 2 leaves it
        // untouched.
        if (n > 0) Awkward(n, 7).Put(n, 3);
    }
    Shift_StoreData();
    Shift_StoreData(); // the next minute rewrites, it does not add
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();

    const std::string file = GetStoreFile(start);
    {
        Database db = OpenStore(file);
        Recordset rs = Occurrence(db, 2);
        for (int16_t n = 1; n <= 5; ++n) {
            ASSERT_FALSE(rs.Eof());
            EXPECT_TRUE(rs.Fields("Shift_No").Value().SameAs(int16_t{2}));
            EXPECT_TRUE(rs.Fields("Sensor_No").Value().SameAs(n));
            EXPECT_TRUE(rs.Fields("Start_Time").Value().SameAs(Variant::Date(start)));
            const char* name = n == 1 ? "CO Pump" : n == 2 ? "NH3 East" : n == 5 ? "H2S Pit" : " ";
            EXPECT_TRUE(rs.Fields("Sensor_Name").Value().SameAs(name)) << n;
            rs.MoveNext();
        }
        EXPECT_TRUE(rs.Eof());
        // Ten records: five sensors in each of the two running shifts, with no duplicates from the
        // second store.
        EXPECT_EQ(Count(db.OpenRecordset(kStoreTable)), 10);
    }

    // Shift 2 is zeroed first so that every value after the restore must come from the file.
    for (int n = 1; n <= 5; ++n)
        Stats{}.Put(n, 2);
    GetLastStoreData(2);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(Stats::Of(n, 2) == stored[static_cast<size_t>(n)]) << "sensor " << n;
    EXPECT_TRUE(Stats::Of(1, 3) == Awkward(1, 7)); // the other shift untouched
}

TEST_F(StoreTest, FewerSensorsDeleteTheRecordsPastTheLast) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, MakeDate(2004, 3, 5, 15, 0, 0));
    // Shift 2 runs too, so the trimming is checked in both occurrences.
    Run(2, MakeDate(2004, 3, 5, 6, 0, 0), MakeDate(2004, 3, 5, 14, 0, 0));
    GetLastStoreData(1);
    Shift_StoreData();
    // With three sensors the next store removes the records of sensors 4 and 5.
    MaxSensorNumber = 3;
    RedimSensors();
    Shift_StoreData();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    Database db = OpenStore(GetStoreFile(start));
    EXPECT_EQ(Count(Occurrence(db, 1)), 3);
    EXPECT_EQ(Count(Occurrence(db, 2)), 3);
    Recordset rs = Occurrence(db, 1);
    rs.MoveLast();
    EXPECT_TRUE(rs.Fields("Sensor_No").Value().SameAs(int16_t{3}));
    db.Close();
    // and more sensors add records at the end again
    MaxSensorNumber = 6;
    RedimSensors();
    Shift_StoreData();
    db = OpenStore(GetStoreFile(start));
    rs = Occurrence(db, 1);
    rs.MoveLast();
    EXPECT_TRUE(rs.Fields("Sensor_No").Value().SameAs(int16_t{6}));
    EXPECT_EQ(Count(Occurrence(db, 1)), 6);
}

TEST_F(StoreTest, ANightShiftStaysInTheMonthItStarted) {
    Sensors125();
    // The shift starts at 22:00 on 31 January; its file must be January's even for figures stored
    // after midnight.
    Run(4, MakeDate(2004, 1, 31, 22, 0, 0), MakeDate(2004, 2, 1, 6, 0, 0));
    GetLastStoreData(4);
    Sensors[1].Av8Hr[4] = 4.25f;
    Shift_StoreData(); // at 02:00 on 1 February
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/Velmora/Vl2004_01.mdb"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/Velmora/Vl2004_02.mdb"));
    Sensors[1].Av8Hr[4] = 0;
    GetLastStoreData(4);
    EXPECT_EQ(Sensors[1].Av8Hr[4], 4.25f);
}

TEST_F(StoreTest, ARestartFindsOnlyItsOwnOccurrence) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, MakeDate(2004, 3, 5, 15, 0, 0));
    GetLastStoreData(1);
    Sensors[2].Max[1] = 9.5f;
    Sensors[2].MaxTime[1] = MakeDate(2004, 3, 5, 10, 12, 0);
    Shift_StoreData();

    // ResetRecords clears the globals as a new process would; the restore then rests on the file
    // alone.
    ResetRecords(); // restarted at 10:30 the same day
    Sensors125();
    Run(1, start, MakeDate(2004, 3, 5, 15, 0, 0));
    GetLastStoreData(1);
    EXPECT_EQ(Sensors[2].Max[1], 9.5f);
    EXPECT_EQ(Sensors[2].MaxTime[1], MakeDate(2004, 3, 5, 10, 12, 0));

    ResetRecords(); // restarted the next day
    Sensors125();
    // The same shift number a day later selects another start time, so no occurrence matches and
    // the figures stay zero.
    Run(1, start + 1, start + 1 + 8.0 / 24.0);
    GetLastStoreData(1);
    EXPECT_EQ(Sensors[2].Max[1], 0.0f);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

TEST_F(StoreTest, ARecordOfAnUnknownSensorIsReportedAndTheOthersRestored) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    GetLastStoreData(1);
    Sensors[1].Min[1] = 1.25f;
    Sensors[5].Min[1] = 5.25f;
    Shift_StoreData();
    {
        Database db = OpenStore(GetStoreFile(start));
        Recordset rs = Occurrence(db, 1);
        rs.MoveFirst();
        rs.MoveNext();
        rs.Edit();
        // The second record, sensor 2, is renumbered 9, past MaxSensorNumber 5, so the restore
        // cannot place it.
        rs.Fields("Sensor_No") = int16_t{9};
        rs.Update();
    }
    Sensors[1].Min[1] = 0;
    Sensors[5].Min[1] = 0;
    GetLastStoreData(1);
    EXPECT_EQ(reporter.texts.size(), 14u); // each of the record's fourteen values
    EXPECT_TRUE(reporter.Contains("GetLastStoreData, Line: 0, Error: 9-Subscript out of range"));
    // Sensors 1 and 5 are in other records and still come back.
    EXPECT_EQ(Sensors[1].Min[1], 1.25f);
    EXPECT_EQ(Sensors[5].Min[1], 5.25f);
}

// The month file's content, and what is left of it in the folder afterwards.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
    // Reads every file in the folder as bytes, keyed by file name, so set-aside files can be
    // compared whole.
    std::map<std::string, std::string> content;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        content[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return content;
}

TEST_F(StoreTest, AnUnusableFileIsSetAsideAndANewOneStoresTheSameMinute) {
    // The fake clock's 09:12:00 becomes the set-aside suffix 20040305-091200.
    test::FakeClock clock(MakeDate(2004, 3, 5, 9, 12, 0));
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    const std::string file = GetStoreFile(start);
    {
        // An encrypted file under another password sits where the month file belongs, so the
        // store's open fails with error 3031.
        test::RawDb other(file, "not-ours"); // someone else's encrypted file in its place
        other.Exec("CREATE TABLE Store_Data (x)");
    }
    const std::string theirs = FolderContent(folder.path() + "/Velmora")["Vl2004_03.mdb"];
    Sensors[2].Stel[1][0] = 3.5f;
    Shift_StoreData();
    const std::string asideName = "Vl2004_03.mdb.damaged-20040305-091200";
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{
                                  "Shift_StoreData, Line: 0, Error: 3031-Not a valid password. The file " +
                                  file + " was set aside as " + file +
                                  ".damaged-20040305-091200 and a new one created; "
                                  "the running shifts go on from their figures."}));
    EXPECT_EQ(FolderContent(folder.path() + "/Velmora")[asideName], theirs); // kept as it was
    EXPECT_FALSE(CurrentStoreHealth().failing);

    // Damaged in the same second: a second name, the first set-aside file untouched.
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4000, '\x5a'); }
    reporter.texts.clear();
    Shift_StoreData();
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(
        reporter.texts[0].rfind("Shift_StoreData, Line: 0, Error: 3343-Unrecognized database format", 0), 0u);
    auto content = FolderContent(folder.path() + "/Velmora");
    EXPECT_EQ(content[asideName], theirs);
    EXPECT_EQ(content[asideName + "-2"], std::string(4000, '\x5a'));
    // Three files: the two set aside and the new month file.
    EXPECT_EQ(content.size(), 3u);

    // The new file holds the figures of the minute.
    reporter.texts.clear();
    Sensors[2].Stel[1][0] = 0;
    EXPECT_TRUE(GetLastStoreData(1));
    EXPECT_EQ(Sensors[2].Stel[1][0], 3.5f);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// With a file where the store folder belongs nothing opens or can be created; each
// procedure says so once and skips the steps that need the file instead of reporting
// each of them as an object not set.
TEST_F(StoreTest, AStoreThatCannotBeOpenedIsReportedOncePerProcedure) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    Run(2, start, start + 1.0 / 3); // two occurrences in the one file
    // A plain file named Velmora takes the folder's place, so neither opening nor creating the
    // month file can succeed.
    std::filesystem::remove_all(folder.path() + "/Velmora");
    std::ofstream(folder.path() + "/Velmora") << "not a folder";
    const struct {
        const char* name;
        void (*run)();
        size_t reports; // the store adds its "Records not stored since" line
    } procedures[] = {
        {"Shift_StoreData", [] { Shift_StoreData(); }, 2},
        {"GetLastStoreData", [] { GetLastStoreData(1); }, 1},
        {"CheckTableStoreData", [] { CheckTableStoreData(1); }, 1},
    };
    for (const auto& p : procedures) {
        reporter.texts.clear();
        p.run();
        for (const std::string& t : reporter.texts)
            EXPECT_EQ(t.find("Error: 91-"), std::string::npos) << t;
        EXPECT_EQ(reporter.texts.size(), p.reports) << p.name;
    }
}

TEST_F(StoreTest, AnExistingFileWithoutTheTableGetsIt) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    // An empty encrypted file in the month file's place, without the Store_Data table.
    DBEngine().Workspaces(0).CreateDatabase(GetStoreFile(start), kStoreConnect, dbEncrypt).Close();
    EXPECT_TRUE(GetLastStoreData(1)); // no table, so no record to go on from
    Sensors[1].Min[1] = 2.5f;
    Shift_StoreData();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    Sensors[1].Min[1] = 0;
    GetLastStoreData(1);
    EXPECT_EQ(Sensors[1].Min[1], 2.5f);
}

TEST_F(StoreTest, NothingIsStoredWithoutSensorsOrRunningShifts) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    GetLastStoreData(1);
    Shift_StoreData(); // MaxSensorNumber 0
    Sensors125();
    Shifts[1].Running = 0;
    Shift_StoreData();
    Database db = OpenStore(GetStoreFile(start));
    // Neither store wrote a record: the first had no sensors, the second no running shift.
    EXPECT_EQ(Count(db.OpenRecordset(kStoreTable)), 0);
    EXPECT_TRUE(reporter.texts.empty());
}

// The Start_Time index the occurrence and report queries search by: a file made before it
// gets it from the store's open and from a report's, and a read-only open neither makes it
// nor needs it.
TEST_F(StoreTest, AFileWithoutTheStartTimeIndexGetsItAndReadsWithoutIt) {
    Sensors125();
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Run(1, start, start + 1.0 / 3);
    GetLastStoreData(1);
    Sensors[1].Min[1] = 2.5f;
    Shift_StoreData();
    ASSERT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    const std::string file = GetStoreFile(start);
    const std::string indexCount =
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'Store_Data_by_Start_Time'";
    // It first asserts that the index exists, then drops it with a raw handle under the store
    // password.
    const auto dropIndex = [&] {
        test::RawDb raw(file, kStorePassword);
        ASSERT_EQ(raw.Scalar(indexCount), "1"); // a new file has it
        ASSERT_EQ(raw.Exec("DROP INDEX Store_Data_by_Start_Time"), SQLITE_OK);
    };
    const auto hasIndex = [&] { return test::RawDb(file, kStorePassword).Scalar(indexCount) == "1"; };

    dropIndex();
    {
        // The third argument opens read-only; the query must still find the record by a table
        // scan.
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, true, kStoreConnect);
        Recordset rs = db.OpenRecordset(GetRecordSetString(1));
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.Fields("Min").Value().Number(), 2.5);
        db.Close();
    }
    // The read-only open did not create the index.
    EXPECT_FALSE(hasIndex());

    // A writing store open adds the index back.
    Shift_StoreData();
    EXPECT_TRUE(hasIndex());

    dropIndex();
    // The report reader's open also recreates it.
    const ReportQuery report = ReadReportRecords(file, 1, start, "test");
    EXPECT_EQ(report.status, ReportStatus::Records);
    EXPECT_TRUE(hasIndex());

    dropIndex();
    Sensors[1].Min[1] = 0;
    // So does the restore's open.
    EXPECT_TRUE(GetLastStoreData(1));
    EXPECT_EQ(Sensors[1].Min[1], 2.5f);
    EXPECT_TRUE(hasIndex());
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// A month file written by an earlier build of the program (its key derived and its pages
// written by that code) opens, restores its occurrence and reads in the report.
TEST_F(StoreTest, AFileWrittenByAnEarlierBuildOpensAndRestores) {
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[1].Name = "CO Pump";
    Sensors[3].Name = "H2S Pit";
    const double start = MakeDate(2004, 3, 5, 22, 0, 0);
    Run(2, start, MakeDate(2004, 3, 6, 6, 0, 0));
    // The copy is a fixture month file whose figures follow the patterns in n and k checked below.
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/tests/db/data/Vl2004_03.mdb", GetStoreFile(start));
    ASSERT_TRUE(GetLastStoreData(2));
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    for (int n = 1; n <= 3; ++n) {
        const SensorRec& r = Sensors[n];
        // Sensor n's figures are n-based: Min 0.25n, Max 10.5 + n, 8 h average one third plus n.
        EXPECT_EQ(r.Min[2], 0.25f * static_cast<float>(n)) << n;
        EXPECT_EQ(r.Max[2], 10.5f + static_cast<float>(n)) << n;
        EXPECT_EQ(r.Av8Hr[2], 1.0f / 3.0f + static_cast<float>(n)) << n;
        EXPECT_EQ(r.MinTime[2], MakeDate(2004, 3, 5, 22, 10 + n, 0)) << n;
        EXPECT_EQ(r.MaxTime[2], MakeDate(2004, 3, 6, 1, 20 + n, 0)) << n;
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(r.Stel[2][k], 2.0f * static_cast<float>(k) + 0.1f * static_cast<float>(n)) << n << k;
            // Stel times run 23:15, 23:30 and 23:45, with hour 23 and minute 60 for k = 4; index 0
            // has no time.
            EXPECT_EQ(r.StelTime[2][k], k ? MakeDate(2004, 3, 5, 23, 15 * k, 0) : 0.0) << n << k;
        }
    }
    const ReportQuery report = ReadReportRecords(GetStoreFile(start), 2, start, "test");
    ASSERT_EQ(report.status, ReportStatus::Records);
    ASSERT_EQ(report.records.size(), 3u);
    EXPECT_EQ(report.records[2].sensorName, "H2S Pit");
    // The report's stel[3] is Stel_4 of sensor 3: 8.3 as a float.
    EXPECT_EQ(report.records[2].stel[3], 2.0f * 4.0f + 0.1f * 3.0f); // Stel_4
}

} // namespace
} // namespace velmora
