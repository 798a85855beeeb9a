#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/fields.h"
#include "db/limits_db.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

class LimitsDbTest : public test::DbTest {
  protected:
    test::ScriptedUi ui;
    test::RecordingReporter reporter;

    // A configuration file as written before the limits existed, with `sensors` sensors.
    static void OlderFile(int16_t sensors) {
        CheckTableGeneralInformation();
        CheckTableShiftSetup();
        {
            Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
            Recordset rs = db.OpenRecordset(kSensorTable);
            for (int16_t n = 1; n <= sensors; ++n) {
                rs.AddNew();
                rs.Fields("Number") = n;
                rs.Fields("Name") = "Sensor " + std::to_string(n);
                rs.Update();
            }
            db.Close();
        }
        OnStart3_GetSensorSetup();
    }
    static bool HasLimitsTable() {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        const TableDefs defs = db.TableDefs();
        bool found = false;
        for (int32_t i = 0; i < defs.Count(); ++i)
            found = found || defs[i].Name() == kSensorLimitsTable;
        db.Close();
        return found;
    }
    // The Number column of every row, in order.
    static std::vector<int16_t> RowNumbers() {
        std::vector<int16_t> numbers;
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kSensorLimitsTable);
        for (; !rs.Eof(); rs.MoveNext())
            numbers.push_back(CheckInteger(rs.Fields("Number").Value()));
        db.Close();
        return numbers;
    }
};

bool SameLimits(const SensorLimitsRec& a, const SensorLimitsRec& b) {
    return a.Av8Hr == b.Av8Hr && a.Stel == b.Stel && a.Ceiling == b.Ceiling && a.ActionLevel == b.ActionLevel &&
           a.AlarmTag == b.AlarmTag;
}

TEST_F(LimitsDbTest, AnOlderFileGetsTheTableAndLoadsWithNoLimits) {
    OlderFile(2);
    ASSERT_FALSE(HasLimitsTable());
    // Whatever was in memory before is not the file's.
    SizeLimits();
    SensorLimits[1].Stel = 5;

    CheckTableSensorLimits();
    LoadSensorLimits();

    EXPECT_TRUE(HasLimitsTable());
    EXPECT_TRUE(reporter.texts.empty());
    ASSERT_EQ(SensorLimits.Upper(), 2);
    for (long n = 1; n <= 2; ++n)
        EXPECT_TRUE(SameLimits(SensorLimits[n], SensorLimitsRec{})) << n;
    EXPECT_EQ(SensorLimits[1].ActionLevel, 50);
}

TEST_F(LimitsDbTest, LimitsSaveAndLoadPerSensorAndFollowTheSensorCount) {
    OlderFile(3);
    CheckTableSensorLimits();
    SizeLimits();
    const SensorLimitsRec first{.Av8Hr = 1.25f, .Stel = 10, .Ceiling = 0, .ActionLevel = 80, .AlarmTag = 7};
    const SensorLimitsRec third{.Av8Hr = 0, .Stel = 0, .Ceiling = 35.5f, .ActionLevel = 0, .AlarmTag = 1024};
    SensorLimits[1] = first;
    SensorLimits[3] = third;
    SaveSensorLimits();
    EXPECT_EQ(RowNumbers(), (std::vector<int16_t>{1, 2, 3}));

    ResetLimits();
    LoadSensorLimits();
    EXPECT_TRUE(reporter.texts.empty());
    EXPECT_TRUE(SameLimits(SensorLimits[1], first));
    EXPECT_TRUE(SameLimits(SensorLimits[2], SensorLimitsRec{}));
    EXPECT_TRUE(SameLimits(SensorLimits[3], third));

    // The last sensor deleted and a new one added, saved as the setup window does: the
    // new sensor 3 does not inherit the deleted one's limits.
    MaxSensorNumber = 2;
    RedimSensors();
    SaveSensorSetup();
    EXPECT_EQ(RowNumbers(), (std::vector<int16_t>{1, 2}));
    MaxSensorNumber = 3;
    RedimSensors();
    SaveSensorSetup();
    ResetLimits();
    LoadSensorLimits();
    EXPECT_TRUE(SameLimits(SensorLimits[3], SensorLimitsRec{}));
    EXPECT_TRUE(SameLimits(SensorLimits[1], first));
    EXPECT_TRUE(reporter.texts.empty());
}

// A row past the last sensor is a deleted sensor's, left until the next save: passed over.
// A number that can name no sensor was written by something else: reported, and the
// other rows are read all the same.
TEST_F(LimitsDbTest, RowsOfDeletedSensorsArePassedOverAndImpossibleNumbersReported) {
    const std::string skipped = "LoadSensorLimits, Line: 0, Error: 9-Sensor_Limits row numbered ";
    const struct {
        const char* number; // written beside the seam: no 16-bit column stops another program
        std::vector<std::string> reports;
    } cases[] = {
        {"9", {}},
        {"0", {skipped + "0 skipped"}},
        {"-3", {skipped + "-3 skipped"}},
        {"40000", {skipped + "40000 skipped"}},
        {"NULL", {skipped + " skipped"}},
    };
    OlderFile(2);
    CheckTableSensorLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        {
            test::RawDb raw(ConfigDbPath);
            ASSERT_EQ(raw.Exec("DELETE FROM Sensor_Limits"), SQLITE_OK);
            ASSERT_EQ(raw.Exec(std::string("INSERT INTO Sensor_Limits (Number, Stel_Limit, Action_Level) "
                                           "VALUES (") +
                               c.number + ", 7.5, 70), (2, 2.5, 60)"),
                      SQLITE_OK);
        }
        reporter.texts.clear();
        LoadSensorLimits();
        EXPECT_EQ(reporter.texts, c.reports);
        ASSERT_EQ(SensorLimits.Upper(), 2);
        EXPECT_FLOAT_EQ(SensorLimits[2].Stel, 2.5f);
        EXPECT_EQ(SensorLimits[2].ActionLevel, 60);
        EXPECT_TRUE(SameLimits(SensorLimits[1], SensorLimitsRec{}));
        EXPECT_TRUE(SameLimits(SensorLimits[0], SensorLimitsRec{})); // nothing lands in the unused record
    }
}

// A limit that is no number names its sensor and field and is not used: the figure has no
// limit (as for an empty cell), and the other fields and rows load as they are.
TEST_F(LimitsDbTest, ALimitThatIsNoNumberNamesItsSensorAndField) {
    const std::string where = "LoadSensorLimits, Line: 0, Error: 13-Sensor_Limits row 1 (sensor 1 \"Sensor 1\"), ";
    const struct {
        const char* stel; // SQL text of the Stel_Limit cell, written beside the seam
        std::vector<std::string> reports;
        float loaded;
    } cases[] = {
        {"'abc'", {where + "Stel_Limit: \"abc\" is not a number; not used"}, 0},
        {"'NaN'", {where + "Stel_Limit: \"NaN\" is not a number; not used"}, 0},
        {"9e999", {where + "Stel_Limit: \"INF\" is not a finite number; not used"}, 0},
        {"'1e39'", {where + "Stel_Limit: \"1e39\" is out of range; not used"}, 0},
        {"' 7.5 '", {}, 7.5f},
    };
    OlderFile(2);
    CheckTableSensorLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stel);
        {
            test::RawDb raw(ConfigDbPath);
            ASSERT_EQ(raw.Exec("DELETE FROM Sensor_Limits"), SQLITE_OK);
            ASSERT_EQ(raw.Exec(std::string("INSERT INTO Sensor_Limits (Number, Av8Hr_Limit, Stel_Limit, "
                                           "Action_Level) VALUES (1, 2.5, ") +
                               c.stel + ", 70), (2, 1, 4, 60)"),
                      SQLITE_OK);
        }
        reporter.texts.clear();
        LoadSensorLimits();
        EXPECT_EQ(reporter.texts, c.reports);
        EXPECT_EQ(SensorLimits[1].Stel, c.loaded);
        EXPECT_EQ(SensorLimits[1].Av8Hr, 2.5f);
        EXPECT_EQ(SensorLimits[1].ActionLevel, 70);
        EXPECT_EQ(SensorLimits[2].Stel, 4.0f);
    }
}

} // namespace
} // namespace velmora
