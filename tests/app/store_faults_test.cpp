// Faults from outside while a shift runs, through the tick, the run control's restore and
// real encrypted store files. Whatever happens, the occurrence's record never goes back:
// its 8-hour average (a constant reading of 1 makes it grow with every minute counted)
// only grows, and it is never overwritten with figures that started again from zero.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/dao_testing.h"
#include "db/store.h"
#include "db/store_file.h"
#include "tests/app/app_fixture.h"
#include "tests/db/db_fixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Another program's connection that holds the write lock of a file until it is released.
class ForeignLock {
  public:
    explicit ForeignLock(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, (std::string("PRAGMA key = '") + kStorePassword + "'").c_str(), nullptr, nullptr,
                     nullptr);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignLock() { sqlite3_close_v2(db_); }
    bool held() const { return held_; }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// The month file of the 07:00 occurrence on 5 March, and its folder.
std::string File() {
    return GetStoreFile(MakeDate(2004, 3, 5, 7, 0));
}
std::string StoreFolder() {
    return ProgramFolder() + "/Velmora";
}

class StoreFaults : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        lockWait_ = dao_testing::SetLockWait(std::chrono::milliseconds(20));
        AddSensor(1, 1);
        tags.input[0] = 1;
        SetShift(1, "07:00", "15:00");
        clock.Set(2004, 3, 5, 8, 0, 0);
        Shift_CheckRun(); // start-up's first shift check
    }
    void TearDown() override {
        dao_testing::SetLockWait(lockWait_);
        AppFixture::TearDown();
    }

    // The stored 8-hour average of sensor 1 in the 07:00 occurrence; -1 when the file has
    // no record, NaN when it cannot be read.
    double Stored() const {
        try {
            Database db = DBEngine().Workspaces(0).OpenDatabase(File(), false, true, kStoreConnect);
            Recordset rs = db.OpenRecordset(
                "SELECT * FROM Store_Data WHERE Year(Start_Time) = 2004 AND Month(Start_Time) = 3 AND "
                "Day(Start_Time) = 5 AND Hour(Start_Time) = 7 AND Minute(Start_Time) = 0 AND Shift_No = 1 "
                "AND Sensor_No = 1");
            double value = -1;
            int records = 0;
            for (; !rs.Eof(); rs.MoveNext(), ++records)
                value = rs.Fields("8_Hr_Av").Value().Number();
            db.Close();
            return records > 1 ? std::nan("") : value; // one record per sensor and occurrence
        } catch (...) {
            return std::nan("");
        }
    }

    // Runs whole minutes and notes the stored figure after each one.
    void Minutes(int count) {
        for (int i = 0; i < count; ++i) {
            RunFor(60);
            history.push_back(Stored());
        }
    }

    // Every figure read back is at least the one before: the record never went back.
    void ExpectNeverWentBack() const {
        double last = -1;
        for (size_t i = 0; i < history.size(); ++i) {
            if (std::isnan(history[i])) continue; // the file was out of reach at that moment
            EXPECT_GE(history[i], last) << "minute " << i;
            last = history[i];
        }
    }

    std::vector<double> history;

  private:
    std::chrono::milliseconds lockWait_{};
};

// A fault done to the store after the first minutes of a shift; each case starts from a
// fixture of its own, so none inherits another's records, files or running shift.
struct StoreFault {
    const char* name;
    void (*fault)();
    bool alarm;     // storing stops while the fault lasts
    void (*lift)(); // undoes it, when it can be undone
};

void ReplaceFileWith(const std::string& content) {
    fs::remove(File());
    std::ofstream(File(), std::ios::binary) << content;
}

// The bytes of an unencrypted database, as another program would leave in the file's place.
std::string PlainSqlite() {
    const std::string plain =
        (fs::temp_directory_path() / ("velmora-plain-" + std::to_string(getpid()) + ".db")).string();
    fs::remove(plain);
    test::RawDb(plain).Exec("CREATE TABLE Store_Data (Shift_No INTEGER)");
    std::ifstream in(plain, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    fs::remove(plain);
    return bytes;
}

// A read-only folder stops no one running as root; a file in the folder's place stops
// everyone.
void MakeStoreFolderUnusable() {
    if (geteuid() == 0) {
        fs::rename(StoreFolder(), StoreFolder() + ".away");
        std::ofstream(StoreFolder()) << "not a folder";
    } else {
        fs::permissions(StoreFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    }
}
void MakeStoreFolderUsable() {
    if (geteuid() == 0) {
        fs::remove(StoreFolder());
        fs::rename(StoreFolder() + ".away", StoreFolder());
    } else {
        fs::permissions(StoreFolder(), fs::perms::owner_all);
    }
}

const StoreFault kStoreFaults[] = {
    {"ReplacedByText", [] { ReplaceFileWith("Shift 1, 07:00, all fine\n"); }, false, nullptr},
    {"ReplacedByAPlainDatabase", [] { ReplaceFileWith(PlainSqlite()); }, false, nullptr},
    {"ReplacedBy0Bytes", [] { ReplaceFileWith(""); }, false, nullptr},
    {"Deleted", [] { fs::remove(File()); }, false, nullptr},
    {"StoreFolderUnusable", MakeStoreFolderUnusable, true, MakeStoreFolderUsable},
};

class StoreFaultWhileRunning : public StoreFaults, public ::testing::WithParamInterface<StoreFault> {
  protected:
    void TearDown() override {
        if (stillFaulted_) GetParam().lift(); // a failed case must not leave an unusable folder
        StoreFaults::TearDown();
    }
    bool stillFaulted_ = false;
};

TEST_P(StoreFaultWhileRunning, NeverSetsTheRecordBack) {
    const StoreFault& c = GetParam();
    Minutes(3);
    const double before = history.back();
    ASSERT_GT(before, 0);

    c.fault();
    stillFaulted_ = c.lift != nullptr;
    reporter.texts.clear();
    Minutes(2);
    if (c.alarm) {
        EXPECT_EQ(Display.StoreAlarm, "Records not stored since 08:03");
        EXPECT_TRUE(reporter.Contains("Shift_StoreData, Records not stored since 08:03"));
        c.lift();
        stillFaulted_ = false;
        Minutes(1);
    }
    EXPECT_EQ(Display.StoreAlarm, "");
    Minutes(1);
    ExpectNeverWentBack();
    EXPECT_GT(history.back(), before);
    // Nothing of the old file was thrown away: set aside under a telling name.
    if (std::string(c.name).rfind("Replaced", 0) == 0) {
        int setAside = 0;
        for (const auto& e : fs::directory_iterator(StoreFolder()))
            setAside += e.path().filename().string().find(".mdb.damaged-") != std::string::npos;
        EXPECT_EQ(setAside, 1);
        EXPECT_TRUE(reporter.Contains("was set aside as"));
    }
}

INSTANTIATE_TEST_SUITE_P(StoreFaults, StoreFaultWhileRunning, ::testing::ValuesIn(kStoreFaults),
                         [](const ::testing::TestParamInfo<StoreFault>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(StoreFaults, ALockedRecordAtStartIsWaitedForAndNeverOverwritten) {
    Minutes(3);
    const double stored = history.back();
    ASSERT_GT(stored, 0);

    // A restart while another program holds the file: nothing is known of the record.
    ResetRecords();
    GeneralSetup.ScanRate = 5;
    AddSensor(1, 1);
    SetShift(1, "07:00", "15:00");
    {
        ForeignLock other(File());
        ASSERT_TRUE(other.held());
        reporter.texts.clear();
        Shift_CheckRun();
        EXPECT_TRUE(Shifts[1].RestorePending);
        EXPECT_TRUE(reporter.Contains("GetLastStoreData, Line: 0, Error: 3260"));
        Minutes(2);
        EXPECT_TRUE(Shifts[1].RestorePending);
        EXPECT_EQ(Display.StoreAlarm, "Records not stored since 08:03");
        EXPECT_TRUE(reporter.Contains("Shift_StoreData, Line: 0, Error: 3260-Shift 1 not stored"));
    }
    // Still the record of before the restart: the figures that began at zero were kept out.
    EXPECT_EQ(Stored(), stored);

    // The lock is gone: the next minute reads the record and goes on from it.
    Minutes(1);
    EXPECT_FALSE(Shifts[1].RestorePending);
    EXPECT_EQ(Sensors[1].Av8Hr[1], static_cast<float>(stored));
    Minutes(1);
    EXPECT_EQ(Display.StoreAlarm, "");
    EXPECT_GT(Stored(), stored);
    ExpectNeverWentBack();
}

} // namespace
} // namespace velmora
