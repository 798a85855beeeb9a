#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/fields.h"
#include "db/limits_db.h"
#include "engine/audit.h"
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
           a.AlarmTag == b.AlarmTag && a.LowLimit == b.LowLimit && a.LowActionLevel == b.LowActionLevel &&
           a.UnackTag == b.UnackTag;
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

// The Sensor_Limits table as written before the low limits and the unacknowledged tag: the
// same table with its first six columns, sensor 1 with limits, sensor 2 with its defaults.
class OlderLimitsTest : public LimitsDbTest {
  protected:
    void SetUp() override {
        OlderFile(2);
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        TableDef td = db.CreateTableDef(kSensorLimitsTable);
        for (const auto& [name, type] : std::vector<std::pair<const char*, DataType>>{{"Number", dbInteger},
                                                                                       {"Av8Hr_Limit", dbSingle},
                                                                                       {"Stel_Limit", dbSingle},
                                                                                       {"Ceiling_Limit", dbSingle},
                                                                                       {"Action_Level", dbInteger},
                                                                                       {"Alarm_Tag", dbLong}})
            td.Fields().Append(td.CreateField(name, type));
        db.TableDefs().Append(td);
        Recordset rs = db.OpenRecordset(kSensorLimitsTable);
        for (int16_t n = 1; n <= 2; ++n) {
            rs.AddNew();
            rs.Fields("Number") = n;
            rs.Fields("Stel_Limit") = n == 1 ? 10.0f : 0.0f;
            rs.Fields("Action_Level") = int16_t{n == 1 ? int16_t{80} : kDefaultActionLevel};
            rs.Fields("Alarm_Tag") = int32_t{n == 1 ? 7 : 0};
            rs.Update();
        }
        db.Close();
    }
    static std::string Cells(const char* sql) {
        test::RawDb raw(ConfigDbPath);
        return raw.Scalar(sql);
    }
};

TEST_F(OlderLimitsTest, ReadsWithNoLowLimitsAndWritesThemFromTheNextSaveWithoutAnEntryForThat) {
    CheckTableSensorLimits();
    LoadSensorLimits();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    const SensorLimitsRec first{.Av8Hr = 0, .Stel = 10, .Ceiling = 0, .ActionLevel = 80, .AlarmTag = 7};
    EXPECT_TRUE(SameLimits(SensorLimits[1], first));
    EXPECT_TRUE(SameLimits(SensorLimits[2], SensorLimitsRec{}));
    // The columns are appended; the rows stay as they were written until a save.
    EXPECT_EQ(Cells("SELECT quote(Stel_Limit) || '|' || quote(Low_Limit) || '|' || quote(Low_Action) || '|' || "
                    "quote(Unack_Tag) FROM Sensor_Limits WHERE Number = 1"),
              "10.0|NULL|NULL|NULL");

    // A save that changes nothing writes the new columns as none and tells nothing.
    ClearAudit();
    SaveSensorLimits();
    EXPECT_TRUE(PendingAudit().empty()) << PendingAudit().front().subject;
    EXPECT_EQ(Cells("SELECT count(*) FROM Sensor_Limits WHERE Low_Limit = 0 AND Low_Action = 0 AND Unack_Tag = 0"),
              "2");

    // The new values go and come back like the others, each change an entry of its own.
    SensorLimits[1].LowLimit = 19.5f;
    SensorLimits[1].LowActionLevel = 20.0f;
    SensorLimits[1].UnackTag = 8;
    SaveSensorLimits();
    std::vector<std::vector<std::string>> entries;
    for (const AuditNote& e : PendingAudit())
        entries.push_back({e.event, e.subject, e.oldValue, e.newValue});
    const std::string subject = "Limits: sensor 1 \"Sensor 1\", ";
    EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{
                           {"Limit changed", subject + "Low_Limit", "0", "19.5"},
                           {"Limit changed", subject + "Low_Action", "0", "20"},
                           {"Limit changed", subject + "Unack_Tag", "0", "8"},
                       }));
    const SensorLimitsRec saved = SensorLimits[1];
    ResetLimits();
    LoadSensorLimits();
    EXPECT_TRUE(SameLimits(SensorLimits[1], saved));
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// A low limit, low action level or unacknowledged tag no setup save writes is said once,
// with its sensor and column, and read as none; the rest of the row and the other sensor
// load as they are. Sensor 2 reads tag 9 and keeps tag 40 as its unacknowledged tag.
TEST_F(OlderLimitsTest, AnOddLowLimitOrUnackTagIsNamedOnceAndReadAsNone) {
    const std::string where = "LoadSensorLimits, Line: 0, Error: ";
    const std::string one = "Sensor_Limits (sensor 1 \"Sensor 1\"), ";
    const std::string row = "Sensor_Limits row 1 (sensor 1 \"Sensor 1\"), ";
    const struct {
        const char *low, *action, *unack; // SQL text of the cells of sensor 1
        float lowRead, actionRead;
        int32_t unackRead, unack2Read;
        std::vector<std::string> reports;
    } cases[] = {
        {"19.5", "20", "8", 19.5f, 20.0f, 8, 40, {}},
        {"19.5", "NULL", "0", 19.5f, 0, 0, 40, {}},
        {"-3", "20", "0", 0, 20.0f, 0, 40, {where + "5-" + one + "Low_Limit: \"-3\" is negative; not used"}},
        {"'abc'", "20", "0", 0, 20.0f, 0, 40, {where + "13-" + row + "Low_Limit: \"abc\" is not a number; not used"}},
        {"'NaN'", "0", "0", 0, 0, 0, 40, {where + "13-" + row + "Low_Limit: \"NaN\" is not a number; not used"}},
        {"'1e39'", "0", "0", 0, 0, 0, 40, {where + "13-" + row + "Low_Limit: \"1e39\" is out of range; not used"}},
        {"19.5", "-0.5", "0", 19.5f, 0, 0, 40, {where + "5-" + one + "Low_Action: \"-0.5\" is negative; not used"}},
        {"19.5", "19.5", "0", 19.5f, 0, 0, 40,
         {where + "5-" + one + "Low_Action: \"19.5\" is not above the low limit (19.5); not used"}},
        {"19.5", "18", "0", 19.5f, 0, 0, 40,
         {where + "5-" + one + "Low_Action: \"18\" is not above the low limit (19.5); not used"}},
        {"0", "'x'", "0", 0, 0, 0, 40, {where + "13-" + row + "Low_Action: \"x\" is not a number; not used"}},
        {"0", "0", "1025", 0, 0, 0, 40, {where + "5-" + one + "Unack_Tag: \"1025\" is no input tag (1 to 1024); not used"}},
        {"0", "0", "-2", 0, 0, 0, 40, {where + "5-" + one + "Unack_Tag: \"-2\" is no input tag (1 to 1024); not used"}},
        {"0", "0", "'8x'", 0, 0, 0, 40, {where + "13-" + row + "Unack_Tag: \"8x\" is not a number; not used"}},
        {"0", "0", "7", 0, 0, 0, 40,
         {where + "5-" + one + "Unack_Tag: \"7\" is the sensor's own alarm tag; not used"}},
        {"0", "0", "9", 0, 0, 0, 40,
         {where + "5-" + one + "Unack_Tag: \"9\" is the reading tag of sensor 2 \"Sensor 2\"; not used"}},
        // Two sensors sharing one: the first keeps it.
        {"0", "0", "40", 0, 0, 40, 0,
         {where + "5-Sensor_Limits (sensor 2 \"Sensor 2\"), Unack_Tag: \"40\" is the unacknowledged-alarm tag of "
                  "sensor 1 \"Sensor 1\"; not used"}},
    };
    CheckTableSensorLimits();
    Sensors[2].ValueTag = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " " + c.action + " " + c.unack);
        {
            test::RawDb raw(ConfigDbPath);
            ASSERT_EQ(raw.Exec(std::string("UPDATE Sensor_Limits SET Low_Limit = ") + c.low + ", Low_Action = " +
                               c.action + ", Unack_Tag = " + c.unack + " WHERE Number = 1"),
                      SQLITE_OK);
            ASSERT_EQ(raw.Exec("UPDATE Sensor_Limits SET Low_Limit = 1, Unack_Tag = 40 WHERE Number = 2"), SQLITE_OK);
        }
        reporter.texts.clear();
        LoadSensorLimits();
        EXPECT_EQ(reporter.texts, c.reports);
        EXPECT_EQ(SensorLimits[1].LowLimit, c.lowRead);
        EXPECT_EQ(SensorLimits[1].LowActionLevel, c.actionRead);
        EXPECT_EQ(SensorLimits[1].UnackTag, c.unackRead);
        EXPECT_EQ(SensorLimits[1].Stel, 10.0f);
        EXPECT_EQ(SensorLimits[1].AlarmTag, 7);
        EXPECT_EQ(SensorLimits[2].LowLimit, 1.0f);
        EXPECT_EQ(SensorLimits[2].UnackTag, c.unack2Read);
    }
}

} // namespace
} // namespace velmora
