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

#include "db/dao.h"
#include "db/dao_testing.h"
#include "db/store.h"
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

TEST_F(StoreFaults, FaultsWhileAShiftRunsNeverSetTheRecordBack) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void()> fault; // done after the first minutes
        bool alarm;                  // storing stops while the fault lasts
        std::function<void()> lift;  // undoes it, when it can be undone
    };
    const auto replaceWith = [](std::string content) {
        return [content]() {
            fs::remove(File());
            std::ofstream(File(), std::ios::binary) << content;
        };
    };
    std::string plainSqlite;
    {
        const std::string plain = (fs::temp_directory_path() / "velmora-plain.db").string();
        fs::remove(plain);
        test::RawDb(plain).Exec("CREATE TABLE Store_Data (Shift_No INTEGER)");
        std::ifstream in(plain, std::ios::binary);
        plainSqlite.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(plain);
    }
    const Case cases[] = {
        {"replaced by text", replaceWith("Shift 1, 07:00, all fine\n"), false, nullptr},
        {"replaced by a plain database", replaceWith(plainSqlite), false, nullptr},
        {"replaced by 0 bytes", replaceWith(""), false, nullptr},
        {"deleted", []() { fs::remove(File()); }, false, nullptr},
        // A read-only folder stops no one running as root; a file in the folder's place
        // stops everyone.
        {"store folder unusable",
         [root]() {
             if (root) {
                 fs::rename(StoreFolder(), StoreFolder() + ".away");
                 std::ofstream(StoreFolder()) << "not a folder";
             } else {
                 fs::permissions(StoreFolder(), fs::perms::owner_read | fs::perms::owner_exec);
             }
         },
         true,
         [root]() {
             if (root) {
                 fs::remove(StoreFolder());
                 fs::rename(StoreFolder() + ".away", StoreFolder());
             } else {
                 fs::permissions(StoreFolder(), fs::perms::owner_all);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        history.clear();
        Minutes(3);
        const double before = history.back();
        ASSERT_GT(before, 0);

        c.fault();
        reporter.texts.clear();
        Minutes(2);
        if (c.alarm) {
            EXPECT_EQ(Display.StoreAlarm, "Records not stored since 08:03");
            EXPECT_TRUE(reporter.Contains("Shift_StoreData, Records not stored since 08:03"));
            c.lift();
            Minutes(1);
        }
        EXPECT_EQ(Display.StoreAlarm, "");
        Minutes(1);
        ExpectNeverWentBack();
        EXPECT_GT(history.back(), before);
        // Nothing of the old file was thrown away: set aside under a telling name.
        if (std::string(c.what).rfind("replaced", 0) == 0) {
            int setAside = 0;
            for (const auto& e : fs::directory_iterator(StoreFolder()))
                setAside += e.path().filename().string().find(".mdb.damaged-") != std::string::npos;
            EXPECT_EQ(setAside, 1);
            EXPECT_TRUE(reporter.Contains("was set aside as"));
        }
    }
}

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
