// Minutes stored while the files misbehave: a full disk, a file or folder that turned
// read-only, a lock another program holds, a read or a sync the device fails. Whichever
// operation of the minute fails, the failure is reported, each month file keeps either the
// previous minute or the new one whole, and once the fault is gone the next minute stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/kdf.h"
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
const double kMarch = MakeDate(2004, 3, 5, 6, 0, 0);
const double kFebruary = MakeDate(2004, 2, 29, 22, 0, 0); // a night shift still running in March
const std::map<int16_t, double> kRunning = {{1, kMarch}, {2, kMarch + 1.0 / 24}, {4, kFebruary}};

// Every figure of minute k names the minute, the sensor and the field.
float Figure(int k, int n, int field) {
    return static_cast<float>(k * 1000 + n * 10 + field);
}
double When(int k, int n, int field) {
    return kMarch + k / 1440.0 + n * 1e-4 + field * 1e-6;
}

void SetMinute(int k) {
    for (const auto& [s, start] : kRunning)
        for (int n = 1; n <= kSensors; ++n) {
            SensorRec& r = Sensors[n];
            r.Min[s] = Figure(k, n, 1);
            r.MinTime[s] = When(k, n, 1);
            r.Max[s] = Figure(k, n, 2);
            r.MaxTime[s] = When(k, n, 2);
            r.Av8Hr[s] = Figure(k, n, 3);
            for (int j = 0; j <= 4; ++j) {
                r.Stel[s][j] = Figure(k, n, 4 + j);
                r.StelTime[s][j] = j == 0 ? 0.0 : When(k, n, 4 + j);
            }
        }
}

struct Case {
    const char* name;
    FileOp op;
    int error;
    bool sticky;
    int number; // the error the program reports for it
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class StoreFaultTest : public test::DbTest, public ::testing::WithParamInterface<Case> {
  protected:
    test::RecordingReporter reporter;
    test::FakeClock clock;                   // "not stored since" names its minute
    std::map<std::string, std::string> keys; // the raw key of each salt, derived once

    void SetUp() override {
        test::DbTest::SetUp();
        StartShifts();
    }

    // As the program at a shift start (or a restart): the running shifts restored.
    static void StartShifts() {
        ResetRecords();
        MaxSensorNumber = kSensors;
        RedimSensors();
        for (const auto& [s, start] : kRunning) {
            Shifts[s].Running = 1;
            Shifts[s].StartTime = start;
            Shifts[s].StopTime = start + 1.0 / 3;
            GetLastStoreData(s); // the shift start: makes the month file
        }
    }

    static std::vector<std::string> Files() { return {GetStoreFile(kMarch), GetStoreFile(kFebruary)}; }

    // The minute whose figures the file holds, read beside the program's code; -1 (and a
    // failure) when its records are not those of one whole minute.
    int MinuteIn(const std::string& file) {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        unsigned char head[16] = {};
        const bool read = f && std::fread(head, 1, sizeof head, f) == sizeof head;
        if (f) std::fclose(f);
        if (!read) {
            ADD_FAILURE() << file << " has no salt";
            return -1;
        }
        const std::string salt(reinterpret_cast<const char*>(head), sizeof head);
        std::string& key = keys[salt];
        if (key.empty()) {
            const auto k = kdf::Pbkdf2HmacSha1(kStorePassword, salt, 64000, 32);
            key = "PRAGMA key = \"x'" + kdf::ToHex(k.data(), k.size()) + "'\"";
        }
        test::RawDb raw(file);
        raw.Exec(key);
        EXPECT_EQ(raw.Scalar("PRAGMA integrity_check"), "ok") << file;
        sqlite3_stmt* st = nullptr;
        const char* sql =
            "SELECT Shift_No, Sensor_No, Min, Min_Time, Max, Max_Time, \"8_Hr_Av\", Current_Stel, "
            "Stel_1, Stel_1_Time, Stel_2, Stel_2_Time, Stel_3, Stel_3_Time, Stel_4, Stel_4_Time "
            "FROM Store_Data ORDER BY Shift_No, Sensor_No";
        if (sqlite3_prepare_v2(raw.get(), sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << file << ": " << sqlite3_errmsg(raw.get());
            return -1;
        }
        int minute = -1, rows = 0;
        bool whole = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            const int n = sqlite3_column_int(st, 1);
            const int k = static_cast<int>(sqlite3_column_double(st, 2)) / 1000;
            if (minute < 0) minute = k;
            auto figure = [&](int col, int field) {
                return static_cast<float>(sqlite3_column_double(st, col)) == Figure(minute, n, field);
            };
            auto when = [&](int col, int field) {
                return sqlite3_column_double(st, col) == When(minute, n, field);
            };
            const bool ok = k == minute && figure(2, 1) && when(3, 1) && figure(4, 2) && when(5, 2) &&
                            figure(6, 3) && figure(7, 4) && figure(8, 5) && when(9, 5) && figure(10, 6) &&
                            when(11, 6) && figure(12, 7) && when(13, 7) && figure(14, 8) && when(15, 8);
            if (!ok) {
                ADD_FAILURE() << file << ": shift " << sqlite3_column_int(st, 0) << " sensor " << n
                              << " is not of minute " << minute;
                whole = false;
            }
        }
        sqlite3_finalize(st);
        const int expected = file == GetStoreFile(kFebruary) ? kSensors : 2 * kSensors;
        EXPECT_EQ(rows, expected) << file;
        return whole && rows == expected ? minute : -1;
    }

    void StoreMinute(int k) {
        SetMinute(k);
        reporter.texts.clear();
        Shift_StoreData();
    }
};

// Every operation of the given kind that a minute makes fails in turn (and, for a sticky
// fault, every one after it too), and one past the last, which never comes.
TEST_P(StoreFaultTest, EachFailingOperationLeavesAWholeMinuteAndTheNextMinuteStores) {
    const Case& c = GetParam();
    test::FaultyFiles files;
    StoreMinute(1);
    ASSERT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    std::map<std::string, int> last;
    for (const std::string& f : Files())
        last[f] = MinuteIn(f);
    ASSERT_EQ(last[GetStoreFile(kMarch)], 1);

    files.ResetCounts();
    StoreMinute(2);
    const int calls = files.Calls(c.op);
    ASSERT_GT(calls, 0) << "a minute makes no " << test::FileOpName(c.op);
    for (const std::string& f : Files())
        last[f] = MinuteIn(f);

    int k = 2;
    auto reported = [&](int number) {
        return number != 0 &&
               reporter.Contains("Shift_StoreData, Line: 0, Error: " + std::to_string(number) + "-");
    };
    // Every operation in turn until one past the last of the minute, which never comes: how
    // many a minute makes varies a little (the seal tables grow by a page now and then).
    bool pastTheLast = false;
    for (int nth = 1; !pastTheLast; ++nth) {
        ASSERT_LE(nth, 2 * calls + 8) << "the minute's operations never run out";
        SCOPED_TRACE(std::string(test::FileOpName(c.op)) + " " + std::to_string(nth) + " of " +
                     std::to_string(calls));
        files.Arm({c.op, nth, c.error, c.sticky});
        StoreMinute(++k);
        const int failed = files.Failed();
        files.Disarm();
        bool allStored = true;
        for (const std::string& f : Files()) {
            const int m = MinuteIn(f);
            EXPECT_TRUE(m == k || m == last[f])
                << f << " holds minute " << m << " after minute " << k << " (before: " << last[f] << ")";
            if (m != k) allStored = false;
            last[f] = m;
        }
        if (!allStored) {
            EXPECT_TRUE(reported(c.number)) << "a minute not stored and no error " << c.number << " in "
                                            << ::testing::PrintToString(reporter.texts);
        } else {
            EXPECT_TRUE(reporter.texts.empty()) << "a stored minute reported " << reporter.texts.front();
        }
        pastTheLast = failed == 0;
        if (failed == 0) {
            EXPECT_TRUE(allStored);
        }

        // A file that was whole is never taken for a damaged one and set aside.
        for (const auto& e : std::filesystem::directory_iterator(folder.path() + "/Velmora"))
            EXPECT_EQ(e.path().filename().string().find(".damaged"), std::string::npos) << e.path();

        // The fault gone: the next minute stores everywhere, and says so after a lost one.
        StoreMinute(++k);
        const std::vector<std::string> again =
            allStored ? std::vector<std::string>{}
                      : std::vector<std::string>{
                            "Shift_StoreData, records stored again after: Records not stored since " +
                            FormatDate(clock.Now(), "hh:mm")};
        EXPECT_EQ(reporter.texts, again);
        for (const std::string& f : Files())
            EXPECT_EQ(last[f] = MinuteIn(f), k) << f;
    }

    // Whatever failed on the way, every minute that was committed was committed sealed.
    const FolderCheck sealed = CheckFolder(folder.path() + "/Velmora", std::nullopt);
    EXPECT_EQ(sealed.exitCode, 0) << ::testing::PrintToString(sealed.lines);

    // And a restarted program restores the latest figures.
    StartShifts();
    for (const auto& [s, start] : kRunning)
        for (int n = 1; n <= kSensors; ++n)
            EXPECT_EQ(Sensors[n].Av8Hr[s], Figure(k, n, 3)) << "shift " << s << " sensor " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultTest,
    ::testing::Values(Case{"DiskFullOnAWrite", FileOp::Write, SQLITE_FULL, false, 61},
                      Case{"DiskStaysFull", FileOp::Write, SQLITE_FULL, true, 61},
                      Case{"FileTurnedReadOnly", FileOp::Write, SQLITE_READONLY, true, 3027},
                      Case{"DeviceFailsAWrite", FileOp::Write, SQLITE_IOERR_WRITE, false, 57},
                      Case{"FileOrJournalCannotBeOpened", FileOp::Open, SQLITE_CANTOPEN, false, 70},
                      Case{"FolderTurnedReadOnly", FileOp::Open, SQLITE_CANTOPEN, true, 70},
                      Case{"DeviceFailsARead", FileOp::Read, SQLITE_IOERR_READ, false, 57},
                      Case{"DeviceKeepsFailingReads", FileOp::Read, SQLITE_IOERR_READ, true, 57},
                      Case{"SyncFails", FileOp::Sync, SQLITE_IOERR_FSYNC, false, 57},
                      Case{"SyncFindsTheDiskFull", FileOp::Sync, SQLITE_FULL, true, 61},
                      Case{"LockBusyOnce", FileOp::Lock, SQLITE_BUSY, false, 3260},
                      Case{"LockHeldByAnotherProgram", FileOp::Lock, SQLITE_BUSY, true, 3260}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
} // namespace velmora
