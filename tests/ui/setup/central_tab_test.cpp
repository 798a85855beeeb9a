// The Central Records tab: off in a configuration that never had it, the default station
// name offered, what is typed saved and loaded back; a connection holding a password (or
// one that cannot be read), an empty connection or station when turned on, and a level
// below 3 are refused with a box, and nothing is stored.
#include <QTest>

#include "app/central_records.h"
#include "app/password.h"
#include "db/central_config.h"
#include "engine/central_setup.h"
#include "tests/ui/setup/setup_fixture.h"

namespace velmora::test {
namespace {

constexpr int kCentralTab = 5;

class CentralTabTest : public SetupTest {
  protected:
    void Fill(bool on, const char* connection, const char* station) {
        Get<QCheckBox>("chkCentralEnabled")->setChecked(on);
        Get<QLineEdit>("txtCentralConnection")->setText(QString::fromUtf8(connection));
        Get<QLineEdit>("txtCentralStation")->setText(QString::fromUtf8(station));
    }
    static CentralSetupRec Stored() {
        const CentralSetupRec now = CentralSetup;
        LoadCentralSetup();
        const CentralSetupRec stored = CentralSetup;
        CentralSetup = now;
        return stored;
    }
};

TEST_F(CentralTabTest, OffUntilSetUpThenSavesWhatIsTypedAndLoadsItBack) {
    GeneralSetup.ClientName = "Plant A";
    Open();
    ShowTab(kCentralTab);
    EXPECT_FALSE(Get<QCheckBox>("chkCentralEnabled")->isChecked());
    EXPECT_EQ(Text("txtCentralConnection"), "");
    EXPECT_EQ(Text("txtCentralStation").toStdString(), "Plant A/" + HostName());

    Get<QCheckBox>("chkCentralEnabled")->setChecked(true);
    QTest::keyClicks(Get<QLineEdit>("txtCentralConnection"), " records ");
    Press(kCentralTab, "Save");
    EXPECT_TRUE(ui::QtUi::Shown().empty());
    const CentralSetupRec stored = Stored();
    EXPECT_EQ(stored.Enabled, 1);
    EXPECT_EQ(stored.Connection, "records");
    // The default becomes the stored name: a later client name does not move the rows.
    EXPECT_EQ(stored.Station, "Plant A/" + HostName());
    GeneralSetup.ClientName = "Plant B";
    setup.reset();
    Open();
    ShowTab(kCentralTab);
    EXPECT_TRUE(Get<QCheckBox>("chkCentralEnabled")->isChecked());
    EXPECT_EQ(Text("txtCentralConnection"), "records");
    EXPECT_EQ(Text("txtCentralStation").toStdString(), "Plant A/" + HostName());
    // No velmora-sync beside the test program: the start is tried and said, nothing waits.
    EXPECT_EQ(CentralSyncPid(), -1);
}

TEST_F(CentralTabTest, WhatCannotBeKeptIsRefusedWithABoxAndNothingIsStored) {
    const struct {
        bool on;
        const char* connection;
        const char* station;
        const char* box; // how the box begins
    } cases[] = {
        {false, "host=db1 password=secret", "Plant A", "The connection holds a password."},
        {true, "postgresql://station:secret@db1/records", "Plant A", "The connection holds a password."},
        {true, "host=db1 dbname='records", "Plant A", "The connection cannot be read."},
        {true, "", "Plant A", "Give the connection to the central database"},
        {true, "records", "  ", "Give the station a name"},
    };
    Open();
    ShowTab(kCentralTab);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        ui::QtUi::Shown().clear();
        Fill(c.on, c.connection, c.station);
        ui::QtUi::SetNextAnswer(MsgAnswer::OK);
        Press(kCentralTab, "Save");
        ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
        EXPECT_TRUE(ui::QtUi::Shown()[0].text.startsWith(QString::fromUtf8(c.box))) << ui::QtUi::Shown()[0].text.toStdString();
        EXPECT_EQ(CentralSetup.Enabled, 0);
        EXPECT_EQ(CentralSetup.Connection, "");
        EXPECT_EQ(Stored().Connection, "");
    }
    // The refused edits are still the window's to settle on closing.
    ui::QtUi::SetNextAnswer(MsgAnswer::Cancel);
    setup->close();
    EXPECT_TRUE(setup->isVisible());
    ui::QtUi::Shown().clear();
}

TEST_F(CentralTabTest, SavingNeedsLevelThree) {
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 2;
    Open();
    ShowTab(kCentralTab);
    Fill(true, "records", "Plant A");
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Press(kCentralTab, "Save");
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 3 Required");
    EXPECT_EQ(Stored().Enabled, 0);

    CurrentPasswordLevel = 3;
    Press(kCentralTab, "Save");
    EXPECT_EQ(Stored().Enabled, 1);
    EXPECT_EQ(Stored().Station, "Plant A");
}

TEST_F(CentralTabTest, TheTabsControlsAreInTheTabOrderOnlyWhileItIsShown) {
    Open();
    ShowTab(kCentralTab);
    for (const char* name : {"chkCentralEnabled", "txtCentralConnection", "txtCentralStation", "cmdCentralSave"})
        EXPECT_TRUE(Get<QWidget>(name)->focusPolicy() & Qt::TabFocus) << name;
    ShowTab(0);
    for (const char* name : {"chkCentralEnabled", "txtCentralConnection", "txtCentralStation", "cmdCentralSave"})
        EXPECT_FALSE(Get<QWidget>(name)->focusPolicy() & Qt::TabFocus) << name;
}

} // namespace
} // namespace velmora::test
