// The minute history through a store outage: whatever keeps the month file from taking a
// minute (a full disk, a read-only file or folder, a lock, a device that fails reads), the
// minute's rows wait in memory and reach the file, oldest first and each minute whole,
// once it stores again; past the bound the oldest go, and the log says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/seal_verify.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/db/faulty_files.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

using test::Fault;
using test::FileOp;

constexpr int kSensors = 3;
constexpr double kMinute = 1.0 / 1440;
const double kStart = MakeDate(2004, 3, 5, 7, 0, 0);

// The average of sensor n in minute k: names both.
float Average(int k, int n) {
    return static_cast<float>(k) + static_cast<float>(n) / 10.0f;
}

class StoreOutageTest : public test::DbTest {
  protected:
    test::RecordingReporter reporter;
    test::FakeClock clock{kStart};

    // Rows held through an outage and written late are sealed by the store that wrote
    // them: whatever each test did, its files check.
    void TearDown() override {
        const FolderCheck check = CheckFolder(folder.path() + "/Velmora", std::nullopt);
        EXPECT_EQ(check.exitCode, 0) << ::testing::PrintToString(check.lines);
    }

    void SetUp() override {
        MaxSensorNumber = kSensors;
        RedimSensors();
        for (int n = 1; n <= kSensors; ++n)
            Sensors[n].Enabled = 1;
        Shifts[1].Running = 1;
        Shifts[1].StartTime = kStart;
        Shifts[1].StopTime = kStart + 8.0 / 24;
        ASSERT_TRUE(GetLastStoreData(1));
    }

    // The per-minute store as the scan cycle runs it, 5 s into minute k + 1: the rows of
    // minute k.
    void StoreMinute(int k) {
        for (int n = 1; n <= kSensors; ++n) {
            Sensors[n].MinuteAvg = Average(k, n);
            Sensors[n].SampleCount = 12;
            Sensors[n].Av8Hr[1] = static_cast<float>(k);
        }
        clock.Set(kStart + (k + 1) * kMinute + 5.0 / 86400);
        Shift_StoreData();
    }

    // Every row of the month file, in key order (minute, then sensor).
    std::vector<MinuteHistoryRow> Rows() const {
        std::vector<MinuteHistoryRow> rows;
        Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(kStart), false, true, kStoreConnect);
        ReadMinuteRows(db, kStart, kStart + 1, rows);
        db.Close();
        return rows;
    }

    // Minutes 0..last of every sensor but those in `missing`, as they must be stored.
    static std::vector<MinuteHistoryRow> Expected(int last, const std::vector<int>& missing = {}) {
        std::vector<MinuteHistoryRow> rows;
        for (int k = 0; k <= last; ++k) {
            if (std::find(missing.begin(), missing.end(), k) != missing.end()) continue;
            for (int n = 1; n <= kSensors; ++n)
                rows.push_back({FirstRealMinute(kStart) + k, Average(k, n), static_cast<int16_t>(n), 0, 12});
        }
        return rows;
    }

    static void ExpectRows(const std::vector<MinuteHistoryRow>& actual,
                           const std::vector<MinuteHistoryRow>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            const MinuteHistoryRow& a = actual[i];
            const MinuteHistoryRow& e = expected[i];
            EXPECT_TRUE(a.minute == e.minute && a.utcOffset == e.utcOffset && a.sensor == e.sensor &&
                        a.average == e.average && a.samples == e.samples)
                << "row " << i << ": sensor " << a.sensor << " at " << FormatDate(LocalMinuteDate(a), "hh:mm")
                << " = " << a.average << " (" << a.samples << "), expected sensor " << e.sensor << " at "
                << FormatDate(LocalMinuteDate(e), "hh:mm") << " = " << e.average;
        }
    }
};

TEST_F(StoreOutageTest, TenMinutesWithoutAStoreReachTheFileInOrderOnceItStoresAgain) {
    struct Case {
        const char* what;
        Fault fault;
    };
    const Case cases[] = {
        {"full disk", {FileOp::Write, 1, SQLITE_FULL, true}},
        {"file turned read-only", {FileOp::Write, 1, SQLITE_READONLY, true}},
        {"folder unusable", {FileOp::Open, 1, SQLITE_CANTOPEN, true}},
        {"locked by another program", {FileOp::Lock, 1, SQLITE_BUSY, true}},
        {"device fails every read", {FileOp::Read, 1, SQLITE_IOERR_READ, true}},
    };
    int k = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FaultyFiles files;
        const int first = k + 1;
        for (int i = 0; i < 3; ++i)
            StoreMinute(++k);
        ASSERT_EQ(HeldMinuteRows(), 0u);
        reporter.texts.clear();

        files.Arm(c.fault);
        const int outage = k + 1;
        for (int i = 0; i < 10; ++i)
            StoreMinute(++k);
        files.Disarm();
        EXPECT_GT(files.Failed(), 0);
        EXPECT_EQ(HeldMinuteRows(), 10u * kSensors);
        EXPECT_TRUE(CurrentStoreHealth().failing);
        EXPECT_TRUE(reporter.Contains("Shift_StoreData, minute rows from " +
                                      FormatDate(kStart + outage * kMinute, "dd/mm/yyyy hh:mm") +
                                      " held in memory until " + GetStoreFile(kStart) + " stores again"));

        // Space again: the held minutes and this one, in one store.
        StoreMinute(++k);
        EXPECT_EQ(HeldMinuteRows(), 0u);
        EXPECT_FALSE(CurrentStoreHealth().failing);
        EXPECT_TRUE(reporter.Contains("Shift_StoreData, " + std::to_string(11 * kSensors) +
                                      " minute rows held from " +
                                      FormatDate(kStart + outage * kMinute, "dd/mm/yyyy hh:mm") +
                                      " written late to " + GetStoreFile(kStart)));
        EXPECT_FALSE(reporter.Contains("dropped"));
        std::vector<MinuteHistoryRow> rows = Rows();
        ASSERT_GE(rows.size(), static_cast<size_t>(first * kSensors));
        rows.erase(rows.begin(), rows.begin() + first * kSensors); // the cases before
        std::vector<MinuteHistoryRow> expected = Expected(k);
        expected.erase(expected.begin(), expected.begin() + first * kSensors);
        ExpectRows(rows, expected);
    }
}

TEST_F(StoreOutageTest, PastTheBoundTheOldestHeldRowsGoAndTheLogSaysHowMany) {
    SetHeldMinuteRowsBound(4 * kSensors);
    test::FaultyFiles files;
    StoreMinute(0);
    files.Arm({FileOp::Write, 1, SQLITE_FULL, true});
    for (int k = 1; k <= 6; ++k)
        StoreMinute(k);
    files.Disarm();
    EXPECT_EQ(HeldMinuteRows(), 4u * kSensors);
    // Minutes 1 and 2 went, one minute at a time, each time said.
    EXPECT_TRUE(
        reporter.Contains("Shift_StoreData, Line: 0, Error: 7-3 minute rows not stored were dropped, the "
                          "oldest from 05/03/2004 07:01: no more than 12 are held (3 dropped in all)"));
    EXPECT_TRUE(
        reporter.Contains("Shift_StoreData, Line: 0, Error: 7-3 minute rows not stored were dropped, the "
                          "oldest from 05/03/2004 07:02: no more than 12 are held (6 dropped in all)"));

    StoreMinute(7);
    EXPECT_EQ(HeldMinuteRows(), 0u);
    ExpectRows(Rows(), Expected(7, {1, 2}));
}

// An occurrence whose record could not be read yet keeps its file closed; its minutes wait,
// and reach the file even when the shift has ended by the time it can be written.
TEST_F(StoreOutageTest, RowsOfAShiftWaitingForItsRecordReachItsFileAfterTheShiftEnded) {
    StoreMinute(0);
    Shifts[1].RestorePending = true;
    const auto written = std::filesystem::last_write_time(GetStoreFile(kStart));
    for (int k = 1; k <= 3; ++k)
        StoreMinute(k);
    EXPECT_EQ(HeldMinuteRows(), 3u * kSensors);
    EXPECT_EQ(std::filesystem::last_write_time(GetStoreFile(kStart)), written);
    ExpectRows(Rows(), Expected(0));

    Shifts[1].RestorePending = false;
    Shifts[1].Running = 0;
    reporter.texts.clear();
    StoreMinute(4); // no shift runs: only the held rows go
    EXPECT_EQ(HeldMinuteRows(), 0u);
    ExpectRows(Rows(), Expected(3));
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{
                  "Shift_StoreData, " + std::to_string(3 * kSensors) +
                      " minute rows held from 05/03/2004 07:01 written late to " + GetStoreFile(kStart),
                  "Shift_StoreData, records stored again after: Records not stored since 07:02"}));
}

// A backlog larger than one store's share goes over several minutes, oldest first, and
// the file's minutes stay whole: never a minute with some sensors and not the others.
TEST_F(StoreOutageTest, ALongOutageIsWrittenOverSeveralMinutesOldestFirst) {
    constexpr int kMany = 1024;
    MaxSensorNumber = kMany;
    RedimSensors();
    for (int n = 1; n <= kMany; ++n)
        Sensors[n].Enabled = 1;
    auto store = [&](int k) {
        for (int n = 1; n <= kMany; ++n) {
            Sensors[n].MinuteAvg = Average(k, n);
            Sensors[n].SampleCount = 12;
        }
        clock.Set(kStart + (k + 1) * kMinute + 5.0 / 86400);
        Shift_StoreData();
    };
    test::FaultyFiles files;
    files.Arm({FileOp::Open, 1, SQLITE_CANTOPEN, true});
    constexpr int kOutage = 80; // 81,920 rows: more than one store takes
    for (int k = 0; k < kOutage; ++k)
        store(k);
    files.Disarm();
    ASSERT_EQ(HeldMinuteRows(), static_cast<size_t>(kOutage) * kMany);

    std::vector<size_t> stored;
    for (int k = kOutage; HeldMinuteRows() > 0 && k < kOutage + 5; ++k) {
        store(k);
        std::vector<MinuteHistoryRow> rows = Rows();
        stored.push_back(rows.size());
        // Whole minutes from the first on, without a gap.
        ASSERT_EQ(rows.size() % kMany, 0u);
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].minute, FirstRealMinute(kStart) + static_cast<int64_t>(i / kMany)) << i;
            ASSERT_EQ(rows[i].sensor, static_cast<int16_t>(i % kMany + 1)) << i;
        }
    }
    ASSERT_GE(stored.size(), 2u) << "the whole backlog went in one store";
    EXPECT_EQ(HeldMinuteRows(), 0u);
    EXPECT_EQ(stored.back(), static_cast<size_t>(kOutage + stored.size()) * kMany);
}

} // namespace
} // namespace velmora
