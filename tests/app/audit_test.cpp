// The audit trail as the running program writes it: level changes and clock changes seen
// by the scan cycle, entries held while the month file cannot take them and written, in
// order, once it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/audit.h"
#include "app/password.h"
#include "app/scan_cycle.h"
#include "db/dao/dao.h"
#include "db/store_file.h"
#include "engine/audit.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/app/app_fixture.h"
#include "tests/fakes/time_zone.h"

namespace velmora {
namespace {

// The stored trail of a month file: event, old value, new value, level, offset, in order.
struct Stored {
    int64_t no;
    std::string event, oldValue, newValue;
    int level, offset;
    std::string user;
};

std::vector<Stored> StoredTrail(const std::string& file) {
    std::vector<Stored> rows;
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, true, kStoreConnect);
    db.ForEachRow("SELECT Audit_No, Event, Old_Value, New_Value, Level, Utc_Offset, Os_User FROM Audit_Trail "
                  "ORDER BY Audit_No",
                  [&](const RowValues& row) {
                      rows.push_back({static_cast<int64_t>(row.Number(0)), VariantText(row.Value(1)),
                                      VariantText(row.Value(2)), VariantText(row.Value(3)),
                                      static_cast<int>(row.Number(4)), static_cast<int>(row.Number(5)),
                                      VariantText(row.Value(6))});
                  });
    db.Close();
    return rows;
}

std::vector<std::string> PendingEvents() {
    std::vector<std::string> events;
    for (const AuditNote& n : PendingAudit())
        events.push_back(n.event);
    return events;
}

class AuditTrail : public test::AppFixture {};

TEST_F(AuditTrail, EachLevelChangeIsOneEntryWithTheLevelsOnly) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordTimeOutEnabled = 1;
    GeneralSetup.PasswordTimeOutMinutes = 5;
    CurrentPasswordLevel = 1;
    SetPassword();
    CurrentPasswordLevel = 3;
    SetPassword();
    SetPassword(); // no change, no entry
    // Idle past the time-out: the scan cycle drops the level.
    clock.AdvanceMinutes(6);
    TmrGeneral_Tick();
    ASSERT_EQ(CurrentPasswordLevel, 0);

    const auto rows = StoredTrail(GetStoreFile(clock.Now()));
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"Level 0", "Level 1"}, {"Level 1", "Level 3"}, {"Level 3", "Level 0"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].event, "Password level changed");
        EXPECT_EQ(std::make_pair(rows[i].oldValue, rows[i].newValue), changes[i]);
        EXPECT_EQ(rows[i].no, static_cast<int64_t>(i + 1));
    }
    EXPECT_EQ(rows[1].level, 3); // the level then: the one reached
    EXPECT_EQ(rows[0].user, OsUserName());
    EXPECT_FALSE(rows[0].user.empty());
}

TEST_F(AuditTrail, ClockJumpsAndTheDaylightSavingChangeAreSeenUnderARealZone) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    // The night the clocks go back: 03:00 summer time becomes 02:00 winter time.
    clock.Set(2004, 10, 31, 2, 50, 0);
    RunFor(20 * 60);
    // One reading to the next is a second of real time: no jump, one change of offset.
    EXPECT_EQ(PendingEvents(), std::vector<std::string>{});
    auto rows = StoredTrail(GetStoreFile(clock.Now()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event, "Time zone offset changed");
    EXPECT_EQ(rows[0].oldValue, "UTC+2:00 (CEST)");
    EXPECT_EQ(rows[0].newValue, "UTC+1:00 (CET)");
    EXPECT_EQ(rows[0].offset, 60);

    // Set on by three hours, then back by two.
    const double before = clock.Now();
    clock.AdvanceSeconds(3 * 3600);
    RunFor(10);
    const double after = clock.Now() - 10.0 / 86400;
    clock.AdvanceSeconds(-2 * 3600);
    RunFor(10);
    rows = StoredTrail(GetStoreFile(clock.Now()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].event, "Clock jump");
    EXPECT_EQ(rows[2].event, "Clock set back");
    // Times as the operator's clock showed them, to the scan.
    EXPECT_EQ(rows[1].oldValue.substr(0, 16), FormatDate(before, "dd/mm/yyyy hh:mm"));
    EXPECT_EQ(rows[1].newValue.substr(0, 16), FormatDate(after, "dd/mm/yyyy hh:mm"));
}

TEST_F(AuditTrail, EntriesWaitWhileTheFileCannotBeWrittenAndGoInOrderOnceItCan) {
    // The store folder is a plain file: nothing can be made in it.
    const std::filesystem::path store = ProgramFolder() + "/Velmora";
    std::filesystem::remove_all(store);
    std::ofstream(store) << "not a folder";

    NoteAudit("one");
    NoteAudit("two");
    WriteAuditTrail();
    EXPECT_EQ(PendingEvents(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(reporter.Contains("2 audit entries held in memory"));
    NoteAudit("three");
    // Within the minute after a failure the file is not tried again.
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);
    clock.AdvanceSeconds(30);
    WriteAuditTrail();
    EXPECT_EQ(PendingAudit().size(), 3u);

    clock.AdvanceSeconds(31);
    WriteAuditTrail();
    EXPECT_TRUE(PendingAudit().empty());
    EXPECT_TRUE(reporter.Contains("held audit entries written"));
    const auto rows = StoredTrail(GetStoreFile(clock.Now()));
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].event, (std::vector<std::string>{"one", "two", "three"})[i]);
        EXPECT_EQ(rows[i].no, static_cast<int64_t>(i + 1));
    }
}

TEST_F(AuditTrail, AnEntryGoesToTheMonthFileOfItsLocalTime) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    // 23:30 and 00:30 local are both 31 March in UTC.
    clock.Set(2004, 3, 31, 23, 30, 0);
    NoteAudit("March");
    clock.Set(2004, 4, 1, 0, 30, 0);
    NoteAudit("April");
    WriteAuditTrail();
    EXPECT_TRUE(PendingAudit().empty());
    const auto march = StoredTrail(GetStoreFile(MakeDate(2004, 3, 31)));
    const auto april = StoredTrail(GetStoreFile(MakeDate(2004, 4, 1)));
    ASSERT_EQ(march.size(), 1u);
    ASSERT_EQ(april.size(), 1u);
    EXPECT_EQ(march[0].event, "March");
    EXPECT_EQ(april[0].event, "April");
}

TEST_F(AuditTrail, PastTheBoundTheOldestGoAndTheTrailSaysHowMany) {
    SetPendingAuditBound(2);
    NoteAudit("one");
    NoteAudit("two");
    NoteAudit("three");
    WriteAuditTrail();
    const auto rows = StoredTrail(GetStoreFile(clock.Now()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].event, "two");
    EXPECT_EQ(rows[1].event, "three");
    EXPECT_EQ(rows[2].event, "Audit entries lost");
    EXPECT_EQ(rows[2].newValue, "1");
}

} // namespace
} // namespace velmora
