// The minute rows a damaged month file still gives, taken over by the new file the store
// goes on in: every real minute as it was stored, both passes of the hour the clocks go
// back included, and the rows of the table kept before the real-minute key at the real
// minute every reader gives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/seal_verify.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/page_damage.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/time_zone.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A night of 31 October 2004 in Berlin: at 03:00 summer time the clocks went back to 02:00.
const char* const kZone = "Europe/Berlin";

class StoreTakeOverTest : public test::DbTest {
  protected:
    test::ScopedTimeZone zone{kZone}; // before the clock: its local times are read in this zone
    const double start = MakeDate(2004, 10, 31, 0, 0, 0);
    test::FakeClock clock{start};
    test::RecordingReporter reporter;
    int64_t base = 0;  // the shift's first real instant (22:00 UTC)
    int64_t first = 0; // its real minute

    void SetUp() override {
        base = clock.Utc();
        first = RealMinute(base);
        MaxSensorNumber = 2;
        RedimSensors();
        for (int n = 1; n <= 2; ++n)
            Sensors[n].Enabled = 1;
        Shifts[1].Running = 1;
        Shifts[1].StartTime = start;
        Shifts[1].StopTime = start + 8.0 / 24;
        ASSERT_TRUE(GetLastStoreData(1));
    }

    // The store run 5 s into the real minute after minute `m` of the shift.
    void StoreMinute(int m, float average) {
        for (int n = 1; n <= 2; ++n) {
            Sensors[n].MinuteAvg = average;
            Sensors[n].SampleCount = 12;
        }
        clock.SetUtc(base + (m + 1) * 60 + 5);
        Shift_StoreData();
    }

    std::vector<std::string> SetAsideFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(folder.path() + "/Velmora"))
            if (e.path().filename().string().find(".mdb.damaged-") != std::string::npos)
                found.push_back(e.path());
        return found;
    }
};

TEST_F(StoreTakeOverTest, TheNewFileGetsEveryRealMinuteOfTheDamagedOneOnce) {
    StoreMinute(0, 3.0f); // 00:00 summer time, by the store
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, false, kStoreConnect);
        // The table of before: 00:01-00:03 and one 02:30, which counts as the second pass.
        db.Execute(
            "CREATE TABLE Minute_Data (Sensor_No SMALLINT, Minute_Time DATE_BLOB, Minute_Avg SINGLE_BLOB, "
            "Samples SMALLINT, PRIMARY KEY (Minute_Time, Sensor_No)) WITHOUT ROWID");
        char sql[160];
        for (int i = 1; i <= 3; ++i)
            for (int n = 1; n <= 2; ++n) {
                std::snprintf(sql, sizeof sql, "INSERT INTO Minute_Data VALUES (%d, %.17g, 1.0, 12)", n,
                              MinuteDate(MinuteNumber(start) + i));
                db.Execute(sql);
            }
        std::snprintf(sql, sizeof sql, "INSERT INTO Minute_Data VALUES (1, %.17g, 9.0, 10)",
                      MakeDate(2004, 10, 31, 2, 30, 0));
        db.Execute(sql);
        // Both passes of 02:30 in the new table; its second pass is the one the old row is at.
        WriteMinuteHistory(db, {{first + 150, 5.0f, 1, 120, 11},
                                {first + 210, 6.0f, 1, 60, 12},
                                {first + 210, 7.0f, 2, 60, 12}});
        db.Close();
    }
    ASSERT_TRUE(test::DamageTable(GetStoreFile(start), "Store_Data"));

    StoreMinute(219, 4.0f); // 02:39 winter time: the damage is met, the minute goes to a new file
    const std::vector<std::string> aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(reporter.Contains("taken from " + aside[0] + " to be written to " + GetStoreFile(start)));
    EXPECT_GT(HeldMinuteRows(), 0u);
    StoreMinute(220, 4.5f); // the rows taken over go ahead of this minute's
    EXPECT_EQ(HeldMinuteRows(), 0u);

    const std::vector<MinuteHistoryRow> expected = {
        {first, 3.0f, 1, 120, 12},      {first, 3.0f, 2, 120, 12},      {first + 1, 1.0f, 1, 120, 12},
        {first + 1, 1.0f, 2, 120, 12},  {first + 2, 1.0f, 1, 120, 12},  {first + 2, 1.0f, 2, 120, 12},
        {first + 3, 1.0f, 1, 120, 12},  {first + 3, 1.0f, 2, 120, 12},  {first + 150, 5.0f, 1, 120, 11},
        {first + 210, 6.0f, 1, 60, 12}, {first + 210, 7.0f, 2, 60, 12}, {first + 219, 4.0f, 1, 60, 12},
        {first + 219, 4.0f, 2, 60, 12}, {first + 220, 4.5f, 1, 60, 12}, {first + 220, 4.5f, 2, 60, 12},
    };
    std::vector<MinuteHistoryRow> rows;
    Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, true, kStoreConnect);
    ReadMinuteRows(db, first, first + 480, rows);
    int oldTables = -1;
    db.ForEachRow("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Minute_Data'",
                  [&](const RowValues& row) { oldTables = static_cast<int>(row.Number(0)); });
    db.Close();
    EXPECT_EQ(oldTables, 0); // what was taken over is written with its real minute
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const MinuteHistoryRow& a = rows[i];
        const MinuteHistoryRow& e = expected[i];
        EXPECT_TRUE(a.minute == e.minute && a.sensor == e.sensor && a.utcOffset == e.utcOffset &&
                    a.average == e.average && a.samples == e.samples)
            << "row " << i << ": sensor " << a.sensor << " at minute " << a.minute - first << " (offset "
            << a.utcOffset << ") = " << a.average << " (" << a.samples << "), expected sensor " << e.sensor
            << " at minute " << e.minute - first << " (offset " << e.utcOffset << ") = " << e.average;
    }
    // The new file, with what it took over written under its own seals, checks; the file
    // set aside is not a month file and is not checked.
    const FolderCheck check = CheckFolder(folder.path() + "/Velmora", std::nullopt);
    EXPECT_EQ(check.exitCode, 0) << ::testing::PrintToString(check.lines);
}

} // namespace
} // namespace velmora
