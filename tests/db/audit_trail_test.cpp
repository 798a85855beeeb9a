// The audit trail's entries of the configuration saves (one per value changed, old and
// new, never a password) and its rows in the month files (numbered on, never rewritten).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/audit_trail.h"
#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/limits_db.h"
#include "db/password_hash.h"
#include "db/seal_verify.h"
#include "db/store_file.h"
#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

struct Entry {
    std::string event, subject, oldValue, newValue;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.event << " | " << e.subject << " | " << e.oldValue << " -> " << e.newValue << "}";
}

std::vector<Entry> Pending() {
    std::vector<Entry> entries;
    for (const AuditNote& n : PendingAudit())
        entries.push_back({n.event, n.subject, n.oldValue, n.newValue});
    return entries;
}

class AuditSaveTest : public test::DbTest {
  protected:
    test::ScriptedUi ui;
    test::RecordingReporter reporter;
    test::FakeClock clock{MakeDate(2004, 3, 5, 7, 0, 0)};

    // A configuration with two sensors and their limits, saved and loaded back, as a
    // setup window finds it.
    void SetUp() override {
        CheckTableGeneralInformation();
        CheckTableShiftSetup();
        OnStart2_GetGenSetup();
        MaxSensorNumber = 2;
        RedimSensors();
        for (int16_t n = 1; n <= 2; ++n) {
            Sensors[n].Name = "Gas " + std::to_string(n);
            Sensors[n].ValueTag = 10 + n;
        }
        SaveSensorSetup();
        SizeLimits();
        SensorLimits[1].Stel = 0.1f; // a Single that is no short decimal
        SensorLimits[2].Av8Hr = 25.0f;
        SaveSensorLimits();
        OnStart2_GetGenSetup();
        OnStart3_GetSensorSetup();
        LoadSensorLimits();
        ClearAudit();
    }
};

TEST_F(AuditSaveTest, OneEntryPerChangedValueOldToNewAndNothingForTheRest) {
    GeneralSetup.ScanRate = 10;
    Shifts[1].Start = MakeDate(1899, 12, 30, 6, 30, 0);
    GeneralSetup.ClientName = ""; // an emptied text is stored as a blank
    SaveGenSetup();
    Sensors[2].ValueTag = 40;
    Sensors[1].Name = "Gas One";
    SaveSensorSetup(); // saves the limits too: unchanged, they give nothing
    SensorLimits[2].Stel = 50.5f;
    SaveSensorLimits();
    const std::vector<Entry> expected = {
        {"Setup changed", "General: Client Name", "XYZ Corporation", " "},
        {"Setup changed", "General: Scan Rate", "5", "10"},
        {"Setup changed", "Shift Setup: Shift_1_Start", "00:00", "06:30"},
        {"Setup changed", "Sensor Setup: sensor 1 \"Gas One\", Name", "Gas 1", "Gas One"},
        {"Setup changed", "Sensor Setup: sensor 2 \"Gas 2\", Value_Tag", "12", "40"},
        {"Limit changed", "Limits: sensor 2 \"Gas 2\", Stel_Limit", "0", "50.5"},
    };
    EXPECT_EQ(Pending(), expected);

    // The same values saved again change nothing.
    ClearAudit();
    SaveGenSetup();
    SaveSensorSetup();
    EXPECT_EQ(Pending(), std::vector<Entry>{});
}

TEST_F(AuditSaveTest, APasswordChangeIsToldWithoutThePasswordAndAMereRehashIsNoChange) {
    // An older file's password in clear, as loaded: the next save stores it hashed.
    GeneralSetup.PasswordLevel1 = "plain-one";
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kGeneralInformationTable);
        for (int row = 1; row < 11; ++row)
            rs.MoveNext();
        rs.Edit();
        rs.Fields("Value") = "plain-one";
        rs.Update();
        db.Close();
    }
    const std::string levelThreeBefore = GeneralSetup.PasswordLevel3;
    GeneralSetup.PasswordLevel2 = "new-two";
    GeneralSetup.PasswordEnabled = 1;
    SaveGenSetup();
    ASSERT_EQ(KindOfStoredPassword(GeneralSetup.PasswordLevel1), StoredPasswordKind::Hashed);
    const std::vector<Entry> expected = {
        {"Setup changed", "Password Setup: Password Enabled", "0", "1"},
        {"Password changed", "Password Setup: Password Level 2", "", ""},
    };
    EXPECT_EQ(Pending(), expected);
    for (const AuditNote& n : PendingAudit())
        for (const std::string* text : {&n.subject, &n.oldValue, &n.newValue})
            for (const std::string& secret : {std::string("plain-one"), std::string("new-two"), std::string("gomex"),
                                              std::string("$pbkdf2"), levelThreeBefore})
                EXPECT_EQ(text->find(secret), std::string::npos) << *text;
}

TEST_F(AuditSaveTest, SensorsAddedAndDeletedAreEntriesOfTheirOwn) {
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[3].Name = "Gas 3";
    Sensors[3].ValueTag = 33;
    SaveSensorSetup();
    std::vector<Entry> expected = {
        {"Sensor added", "Sensor Setup: sensor 3 \"Gas 3\"", "", "Gas 3"},
        {"Setup changed", "Sensor Setup: sensor 3 \"Gas 3\", Name", "", "Gas 3"},
        {"Setup changed", "Sensor Setup: sensor 3 \"Gas 3\", Value_Tag", "", "33"},
        // Its limits go in with it: only what is set is told.
        {"Limit changed", "Limits: sensor 3 \"Gas 3\", Action_Level", "", std::to_string(kDefaultActionLevel)},
    };
    EXPECT_EQ(Pending(), expected);

    ClearAudit();
    MaxSensorNumber = 1;
    RedimSensors();
    SaveSensorSetup();
    expected = {
        {"Sensor deleted", "Sensor Setup: sensor 2 \"Gas 2\"", "Gas 2", ""},
        {"Sensor deleted", "Sensor Setup: sensor 3 \"Gas 3\"", "Gas 3", ""},
    };
    EXPECT_EQ(Pending(), expected);
}

// Every column of every row of the file's trail, in number order.
std::vector<std::vector<std::string>> StoredTrail(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, true, kStoreConnect);
    db.ForEachRow("SELECT * FROM Audit_Trail ORDER BY Audit_No", [&](const RowValues& row) {
        std::vector<std::string>& r = rows.emplace_back();
        for (int32_t i = 0; i < row.Count(); ++i)
            r.push_back(VariantText(row.Value(i)));
    });
    db.Close();
    return rows;
}

AuditRow Row(double local, const std::string& event) {
    AuditRow r;
    r.utc = local; // under UTC
    r.osUser = "op'er"; // a quote goes in as it is
    r.level = 2;
    r.event = event;
    r.subject = "s";
    r.oldValue = "a";
    r.newValue = "b";
    return r;
}

TEST_F(AuditSaveTest, RowsAreNumberedOnAndEarlierRowsStayAsTheyWere) {
    const double t = MakeDate(2004, 3, 5, 7, 0, 0);
    std::vector<AuditRow> first = {Row(t, "one"), Row(t + 1.0 / 86400, "two")};
    StoreAuditRows(first);
    EXPECT_EQ(first[0].auditNo, 1);
    EXPECT_EQ(first[1].auditNo, 2);
    const std::string file = GetStoreFile(t);
    const auto before = StoredTrail(file);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0][3], "op'er");
    EXPECT_EQ(before[1][5], "two");

    std::vector<AuditRow> later = {Row(t + 2.0 / 86400, "three")};
    StoreAuditRows(later);
    EXPECT_EQ(later[0].auditNo, 3);
    const auto after = StoredTrail(file);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(std::vector(after.begin(), after.begin() + 2), before);
    EXPECT_EQ(after[2][5], "three");

    // Each write is sealed as it is stored: the file checks whole, two seals, and an entry
    // changed afterwards no longer matches its seal.
    FileCheck check = CheckStoreFile(file);
    EXPECT_EQ(check.outcome, FileCheck::Outcome::Pass) << check.problem;
    EXPECT_EQ(check.links.size(), 3u);
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        db.Execute("UPDATE Audit_Trail SET New_Value = 'c' WHERE Audit_No = 3");
        db.Close();
    }
    check = CheckStoreFile(file);
    EXPECT_EQ(check.outcome, FileCheck::Outcome::Fail);
    EXPECT_EQ(check.firstBadSeal, 2) << check.problem;
}

} // namespace
} // namespace velmora
