// The central records' settings in the configuration file: an older file reads as off and
// is left as it was; a save writes its own table beside the old ones, notes each changed
// value in the audit trail, and loads back as saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/central_config.h"
#include "db/config_db.h"
#include "db/dao/dao.h"
#include "engine/audit.h"
#include "engine/central_setup.h"
#include "engine/paths.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora::test {
namespace {

class CentralConfigTest : public DbTest {
  protected:
    void SetUp() override {
        CheckTableGeneralInformation();
        CheckTableShiftSetup();
    }
    static std::string FileBytes() {
        std::ifstream in(ConfigDbPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void SetRow(const std::string& item, const std::string& value) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        db.Execute("UPDATE [" + std::string(kCentralRecordsTable) + "] SET [Value] = '" + value + "' WHERE [Item] = '" +
                   item + "'");
        db.Close();
    }
    FakeClock clock;
    RecordingReporter reporter;
};

TEST_F(CentralConfigTest, AnOlderConfigurationReadsAsOffAndIsNotChangedByReadingIt) {
    CentralSetup = {1, "service=x", "left over"};
    const std::string before = FileBytes();
    LoadCentralSetup();
    EXPECT_EQ(CentralSetup.Enabled, 0);
    EXPECT_EQ(CentralSetup.Connection, "");
    EXPECT_EQ(CentralSetup.Station, "");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(CentralConfigTest, ASaveLoadsBackAndEachChangedValueIsOneAuditEntryWithItsOldAndNewValue) {
    CentralSetup = {1, "host=db1 dbname=records", "Plant A/ops01"};
    ASSERT_TRUE(SaveCentralSetup());
    ResetCentralSetup();
    LoadCentralSetup();
    EXPECT_EQ(CentralSetup.Enabled, 1);
    EXPECT_EQ(CentralSetup.Connection, "host=db1 dbname=records");
    EXPECT_EQ(CentralSetup.Station, "Plant A/ops01");
    // From a file without the table: the old values are those of central records off.
    ASSERT_EQ(PendingAudit().size(), 3u);
    EXPECT_EQ(PendingAudit()[0].subject, "Central Records: Enabled");
    EXPECT_EQ(PendingAudit()[0].oldValue, "0");
    EXPECT_EQ(PendingAudit()[0].newValue, "1");
    EXPECT_EQ(PendingAudit()[1].oldValue, "");
    EXPECT_EQ(PendingAudit()[1].newValue, "host=db1 dbname=records");
    ClearAudit();

    // Only what changed is noted; an emptied text is stored as a blank and reads back empty.
    CentralSetup.Enabled = 0;
    CentralSetup.Connection = "";
    ASSERT_TRUE(SaveCentralSetup());
    ASSERT_EQ(PendingAudit().size(), 2u);
    EXPECT_EQ(PendingAudit()[0].event, "Setup changed");
    EXPECT_EQ(PendingAudit()[0].subject, "Central Records: Enabled");
    EXPECT_EQ(PendingAudit()[1].subject, "Central Records: Connection");
    EXPECT_EQ(PendingAudit()[1].oldValue, "host=db1 dbname=records");
    EXPECT_EQ(PendingAudit()[1].newValue, "");
    ClearAudit();
    ASSERT_TRUE(SaveCentralSetup());
    EXPECT_TRUE(PendingAudit().empty());
    ResetCentralSetup();
    LoadCentralSetup();
    EXPECT_EQ(CentralSetup.Connection, "");
    EXPECT_EQ(CentralSetup.Station, "Plant A/ops01");
}

TEST_F(CentralConfigTest, AnOnValueThatCannotBeReadIsReportedAndLeavesCentralRecordsOff) {
    CentralSetup = {1, "service=records", "Plant A"};
    ASSERT_TRUE(SaveCentralSetup());
    SetRow("Enabled", "yes");
    ResetCentralSetup();
    LoadCentralSetup();
    EXPECT_EQ(CentralSetup.Enabled, 0);
    EXPECT_EQ(CentralSetup.Connection, "service=records");
    EXPECT_TRUE(reporter.Contains("Central_Records, Enabled: \"yes\" cannot be read; central records stay off"));
}

} // namespace
} // namespace velmora::test
