// The minute history in the month files and the figures read back from it, against
// figures worked out by hand: a day shift with gaps and a restart, a night shift across
// the month's end, a minute stored twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

class MinuteHistoryTest : public test::DbTest {
  protected:
    test::RecordingReporter reporter;
    test::FakeClock clock;

    // The program's state at its start: sensors 1 and 2 enabled, nothing else.
    static void StartProgram() {
        ResetRecords();
        MaxSensorNumber = 3;
        RedimSensors();
        Sensors[1].Enabled = Sensors[2].Enabled = 1;
    }
    static void Run(int s, double start, double stop) {
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = stop;
        CheckTableStoreData(static_cast<int16_t>(s));
    }
    // The minute sequence after `minute` (a clock minute's start) with these averages for
    // sensors 1 and 2; a negative value is a minute without readings. Sensor 3 is
    // disabled but holds a figure, which must not be stored.
    void StoreMinute(double minute, float avg1, float avg2) {
        const float avg[] = {0, avg1, avg2, 7};
        for (int n = 1; n <= 3; ++n) {
            Sensors[n].MinuteAvg = avg[n] < 0 ? 0 : avg[n];
            Sensors[n].SampleCount = avg[n] < 0 ? 0 : 12;
        }
        clock.Set(minute + 65.0 / 86400); // the first scan of the next minute
        Shift_StoreData();
    }
    // Minutes first, first + 1, ... count of them.
    void StoreMinutes(double first, int count, float avg1, float avg2) {
        for (int i = 0; i < count; ++i)
            StoreMinute(first + i / 1440.0, avg1, avg2);
    }
    static int64_t Seconds(double date) { return DateToSeconds(date); }
};

TEST_F(MinuteHistoryTest, ADayShiftWithGapsAndARestartInTheMiddle) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    const double stop = MakeDate(2004, 3, 5, 15, 0, 0);
    const double m = 1.0 / 1440;
    StartProgram();
    Run(1, start, stop);
    StoreMinutes(start, 10, 2, 10); // 07:00-07:09
    // 07:10-07:14: the program is not running. It starts again and its shift with it.
    StartProgram();
    Run(1, start, stop);
    StoreMinutes(start + 15 * m, 15, 4, 10); // 07:15-07:29
    StoreMinute(start + 30 * m, -1, 10);     // 07:30: sensor 1 without a reading
    StoreMinutes(start + 31 * m, 4, 1, 10);  // 07:31-07:34
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();

    const std::vector<MinuteValue> rows = LoadMinuteHistory(1, start, stop);
    ASSERT_EQ(rows.size(), 29u);
    EXPECT_EQ(rows.front().minute, MinuteNumber(start));
    EXPECT_EQ(rows.back().minute, MinuteNumber(start + 34 * m));
    EXPECT_EQ(LoadMinuteHistory(2, start, stop).size(), 30u);
    EXPECT_TRUE(LoadMinuteHistory(3, start, stop).empty()); // disabled

    // 10 x 2 + 15 x 4 + 4 x 1 = 84; the best window is 07:15-07:29.
    const ExposureFigures f = OccurrenceExposure(1, start, stop, stop);
    EXPECT_DOUBLE_EQ(f.twa, 84.0 / 480);
    EXPECT_DOUBLE_EQ(f.stel, 4.0);
    EXPECT_EQ(Seconds(f.stelEnd), Seconds(start + 30 * m));
    // Asked at 07:12, during the stop: what was stored before it.
    const ExposureFigures early = OccurrenceExposure(1, start, stop, start + 12 * m);
    EXPECT_DOUBLE_EQ(early.twa, 20.0 / 480);
    EXPECT_NEAR(early.stel, 20.0 / 15, 1e-12);
    // Sensor 2 read 10 throughout its 30 minutes.
    EXPECT_DOUBLE_EQ(OccurrenceExposure(2, start, stop, stop).twa, 300.0 / 480);
}

TEST_F(MinuteHistoryTest, ANightShiftAcrossTheMonthsEndStaysInTheFileItStartedIn) {
    const double m = 1.0 / 1440;
    const double night = MakeDate(2004, 3, 31, 22, 0, 0);
    const double morning = MakeDate(2004, 4, 1, 6, 0, 0);
    const double midnight = MakeDate(2004, 4, 1);
    StartProgram();
    Run(4, night, morning);
    StoreMinutes(midnight - 10 * m, 10, 3, 1); // 23:50-23:59
    // From midnight an April shift runs beside it: its own file gets the same minutes.
    Run(1, midnight, midnight + 8.0 / 24);
    StoreMinutes(midnight, 10, 6, 1); // 00:00-00:09
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();

    const ExposureFigures f = OccurrenceExposure(1, night, morning, midnight + 10 * m);
    EXPECT_EQ(f.minutes, 20);
    EXPECT_DOUBLE_EQ(f.twa, (10 * 3 + 10 * 6) / 480.0);
    EXPECT_DOUBLE_EQ(f.stel, (5 * 3 + 10 * 6) / 15.0); // 23:55-00:09
    EXPECT_EQ(Seconds(f.stelEnd), Seconds(midnight + 10 * m));

    const ExposureFigures april = OccurrenceExposure(1, midnight, midnight + 8.0 / 24, midnight + 8.0 / 24);
    EXPECT_EQ(april.minutes, 10);
    EXPECT_DOUBLE_EQ(april.twa, 60.0 / 480);
    // Two occurrences in one file share a minute's row.
    Run(2, midnight, midnight + 4.0 / 24);
    StoreMinute(midnight + 10 * m, 6, 1);
    EXPECT_EQ(LoadMinuteHistory(1, midnight, midnight + 1).size(), 11u);
}

TEST_F(MinuteHistoryTest, AMinuteStoredTwiceKeepsItsLaterAverage) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    StartProgram();
    Run(1, start, start + 8.0 / 24);
    StoreMinute(start, 2, 2);
    StoreMinute(start, 5, 2); // the clock set back over the minute
    const std::vector<MinuteValue> rows = LoadMinuteHistory(1, start, start + 8.0 / 24);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].average, 5.0f);
}

TEST_F(MinuteHistoryTest, TheTableHasTheSeamsFieldTypesAndOldFilesReadAsEmpty) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    StartProgram();
    Run(1, start, start + 8.0 / 24);
    // A file from before the minute history: the figures are empty, nothing fails.
    EXPECT_TRUE(LoadMinuteHistory(1, start, start + 1).empty());
    StoreMinute(start, 0.1f, 2);
    EXPECT_EQ(LoadMinuteHistory(1, start, start + 1).at(0).average, 0.1f); // the Single exactly

    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, true, kStoreConnect);
    const TableFields fields = db.TableDefs()[kMinuteTable].Fields();
    const std::map<std::string, DataType> expected = {
        {"Sensor_No", dbInteger}, {"Minute_Utc", dbLong},     {"Utc_Offset", dbInteger},
        {"Minute_Avg", dbSingle}, {"Samples", dbInteger},     {"Seal_No", dbLong}};
    ASSERT_EQ(fields.Count(), 6);
    for (const auto& [name, type] : expected)
        EXPECT_EQ(fields[name].Type(), type) << name;
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// Minute starts that are not whole minutes (rows written by hand or by another program
// into the table files kept before the real-minute key) count in the minute the clock
// rounds them to, through both ways of reading them, beside the rows of the new table.
TEST_F(MinuteHistoryTest, MinuteStartsOffTheWholeMinuteCountInTheMinuteTheyRoundTo) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    const double m = 1.0 / 1440, s = 1.0 / 86400;
    StartProgram();
    Run(1, start, start + 8.0 / 24);
    StoreMinute(start, 1, 1); // creates the table
    const double times[] = {start + m + 29.4 * s, start + 2 * m + 59.6 * s, start + 4 * m + 0.4 * s,
                            start + 5 * m - 0.4 * s, start + 6 * m + 40 * s, start + 7 * m + 1e-9};
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, false, kStoreConnect);
        db.Execute("CREATE TABLE Minute_Data (Sensor_No SMALLINT, Minute_Time DATE_BLOB, Minute_Avg SINGLE_BLOB, "
                   "Samples SMALLINT, PRIMARY KEY (Minute_Time, Sensor_No)) WITHOUT ROWID");
        int n = 3;
        for (const double t : times) {
            char sql[160];
            std::snprintf(sql, sizeof sql, "INSERT INTO Minute_Data VALUES (2, %.17g, %d.0, 12)", t, n++);
            db.Execute(sql);
        }
        db.Close();
    }
    std::vector<int64_t> expected;
    for (const double t : times)
        expected.push_back(MinuteNumber(t));
    EXPECT_EQ(expected[1], MinuteNumber(start + 3 * m)); // 59.6 s rounds up to the next minute
    EXPECT_EQ(expected[4], MinuteNumber(start + 6 * m)); // 40 s is still in its minute

    std::vector<int64_t> read;
    for (const MinuteValue& v : LoadMinuteHistory(2, start, start + 8.0 / 24))
        read.push_back(v.minute);
    read.erase(read.begin()); // the whole minute stored first
    EXPECT_EQ(read, expected);

    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, true, kStoreConnect);
    const MinuteRange range = LoadMinuteRange(db, start, start + 8.0 / 24);
    db.Close();
    read.clear();
    for (const MinuteValue& v : range.Of(2))
        read.push_back(v.minute);
    read.erase(read.begin());
    EXPECT_EQ(read, expected);
    EXPECT_EQ(range.lastMinute, expected.back());
    ASSERT_EQ(range.Of(1).size(), 1u);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// The month file in use when the program was upgraded holds its first minutes in the table
// keyed by local minute: it goes on receiving rows (in the new table beside it, the old
// rows untouched), and every reader takes both.
TEST_F(MinuteHistoryTest, AFileFromBeforeTheRealMinuteKeyGoesOnReceivingRows) {
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    const double stop = MakeDate(2004, 3, 5, 15, 0, 0);
    const double m = 1.0 / 1440;
    StartProgram();
    Run(1, start, stop);
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, false, kStoreConnect);
        db.Execute("CREATE TABLE Minute_Data (Sensor_No SMALLINT, Minute_Time DATE_BLOB, Minute_Avg SINGLE_BLOB, "
                   "Samples SMALLINT, PRIMARY KEY (Minute_Time, Sensor_No)) WITHOUT ROWID");
        for (int i = 0; i < 10; ++i) { // 07:00-07:09, as the program before wrote them
            char sql[160];
            std::snprintf(sql, sizeof sql, "INSERT INTO Minute_Data VALUES (1, %.17g, 2.0, 12)", MinuteDate(MinuteNumber(start) + i));
            db.Execute(sql);
        }
        db.Close();
    }
    StoreMinutes(start + 10 * m, 10, 4, 4); // 07:10-07:19 by this program
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();

    const std::vector<MinuteValue> rows = LoadMinuteHistory(1, start, stop);
    ASSERT_EQ(rows.size(), 20u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].minute, MinuteNumber(start) + static_cast<int64_t>(i));
        EXPECT_EQ(rows[i].average, i < 10 ? 2.0f : 4.0f) << i;
    }
    const ExposureFigures f = OccurrenceExposure(1, start, stop, stop);
    EXPECT_DOUBLE_EQ(f.twa, (10 * 2 + 10 * 4) / 480.0);
    EXPECT_DOUBLE_EQ(f.stel, (5 * 2 + 10 * 4) / 15.0);
    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, true, kStoreConnect);
    const MinuteRange range = LoadMinuteRange(db, start, stop);
    int oldRows = 0;
    db.ForEachRow("SELECT COUNT(*) FROM Minute_Data", [&](const RowValues& row) { oldRows = static_cast<int>(row.Number(0)); });
    db.Close();
    EXPECT_EQ(range.Of(1).size(), 20u);
    EXPECT_EQ(range.lastMinute, MinuteNumber(start) + 19);
    EXPECT_EQ(oldRows, 10); // the old table is never rewritten
}

TEST_F(MinuteHistoryTest, AMissingFileIsReportedAndGivesNoFigures) {
    const double start = MakeDate(2004, 5, 5, 7, 0, 0);
    const ExposureFigures f = OccurrenceExposure(1, start, start + 8.0 / 24, start + 8.0 / 24);
    EXPECT_EQ(f.minutes, 0);
    EXPECT_EQ(f.twa, 0);
    EXPECT_TRUE(reporter.Contains("OccurrenceExposure, Line: 0, Error: 3024")) << reporter.texts.size();
}

} // namespace
} // namespace velmora
