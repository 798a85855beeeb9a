// Damage met in the month file while a shift runs, through the tick and real encrypted
// files: the file is set aside (kept, never deleted) in the minute the store meets it, the
// minute is stored in a new file from the figures in memory, and the occurrence goes on
// from them, in this run and after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/store.h"
#include "db/store_file.h"
#include "tests/app/app_fixture.h"
#include "tests/db/page_damage.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const double kStart = MakeDate(2004, 3, 5, 7, 0, 0);

std::string File() {
    return GetStoreFile(kStart);
}

std::vector<std::string> SetAsideFiles() {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(ProgramFolder() + "/Velmora"))
        if (e.path().filename().string().find(".mdb.damaged-") != std::string::npos)
            found.push_back(e.path());
    return found;
}

class StoreDamageRun : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        Configure();
        clock.Set(2004, 3, 5, 8, 0, 0);
        Shift_CheckRun(); // start-up's first shift check
    }

    // Two sensors reading 1 and 3: their 8-hour averages grow with every minute counted.
    void Configure() {
        GeneralSetup.ScanRate = 5;
        AddSensor(1, 1);
        AddSensor(2, 2);
        tags.input[0] = 1;
        tags.input[1] = 3;
        SetShift(1, "07:00", "15:00");
    }

    // The stored 8-hour average of sensor n in the 07:00 occurrence (NaN: no one record).
    static double Stored(int n) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(File(), false, true, kStoreConnect);
        Recordset rs = db.OpenRecordset("SELECT * FROM Store_Data WHERE Shift_No = 1 AND Sensor_No = " +
                                        std::to_string(n));
        double value = std::nan("");
        int records = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++records)
            value = rs.Fields("8_Hr_Av").Value().Number();
        db.Close();
        return records == 1 ? value : std::nan("");
    }

    // The minutes of sensor n stored from 08:00 on, as "hh:mm".
    static std::vector<std::string> StoredMinutes(int n) {
        std::vector<std::string> minutes;
        for (const MinuteValue& v : LoadMinuteHistory(static_cast<int16_t>(n), kStart, kStart + 1.0 / 3))
            minutes.push_back(FormatDate(MinuteDate(v.minute), "hh:mm"));
        return minutes;
    }
};

TEST_F(StoreDamageRun, DamageMetWhileRunningIsSetAsideAndTheShiftGoesOnFromItsFigures) {
    struct Case {
        const char* what;
        const char* table;                      // whose first page is overwritten
        std::vector<std::string> minutesBefore; // the minutes of before the damage the new file gets
    };
    const Case cases[] = {
        // The minute rows of the file set aside are read back for the new one.
        {"the records' page", "Store_Data", {"08:00", "08:01"}},
        // Nothing of them can be read: the new file's history starts at the damage.
        {"the minute rows' page", kMinuteTable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RunFor(3 * 60); // 08:00 and 08:01 stored (a minute goes with the first scan after it)
        const double before = Stored(1);
        ASSERT_GT(before, 0);
        const auto size = fs::file_size(File());
        ASSERT_TRUE(test::DamageTable(File(), c.table));
        reporter.texts.clear();

        RunFor(60); // storing 08:02 meets the damage
        EXPECT_TRUE(reporter.Contains("Shift_StoreData, Line: 0, Error: 3343-"));
        EXPECT_TRUE(reporter.Contains("was set aside as"));
        // Stored in the same minute: no "not stored since".
        EXPECT_EQ(Display.StoreAlarm, "");
        const std::vector<std::string> aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), size);
        // The new file holds the running figures, not figures started again from zero.
        EXPECT_GT(Stored(1), before);
        EXPECT_EQ(Stored(1), Sensors[1].Av8Hr[1]);
        EXPECT_EQ(Stored(2), Sensors[2].Av8Hr[1]);

        reporter.texts.clear();
        RunFor(2 * 60);
        for (const std::string& t : reporter.texts)
            EXPECT_EQ(t.find("Error:"), std::string::npos) << "the new file stores like any other: " << t;
        std::vector<std::string> minutes = c.minutesBefore;
        for (const char* m : {"08:02", "08:03", "08:04"})
            minutes.push_back(m);
        EXPECT_EQ(StoredMinutes(1), minutes);
        EXPECT_EQ(StoredMinutes(2), minutes);
        EXPECT_EQ(SetAsideFiles(), aside);

        // A restart goes on from the new file's records.
        const double stored = Stored(1);
        ResetRecords();
        Configure();
        Shift_CheckRun();
        EXPECT_FALSE(Shifts[1].RestorePending);
        EXPECT_EQ(Sensors[1].Av8Hr[1], static_cast<float>(stored));
        EXPECT_EQ(SetAsideFiles(), aside);
    }
}

} // namespace
} // namespace velmora
