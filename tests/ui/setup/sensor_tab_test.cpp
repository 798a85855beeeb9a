/*
 * Checks the sensor tab of the setup window: how a tag number becomes the text of a read-only box,
 * how Find passes the host's tag dialog the current number and shows its answer, and how Save, Add
 * New and Delete Last change the list, the in-memory Sensors table and the configuration database.
 * SensorTabFilled opens the window on three sensors, with sensor 2 carrying tags of each kind.
 * Most checks follow the path a user takes: select an entry, press a button by its accessible
 * caption, then compare the boxes, the records and the records read back by Reload.
 */
#include <cstring>

#include "tests/ui/setup/setup_fixture.h"
#include "ui/setup/sensor_tab.h"

namespace velmora::test {
namespace {

using SensorTabTest = SetupTest;

// The cases show the formatter's ranges. Kind 0 names numbers 1 to 1024 as IN(number - 1), so 12
// gives IN11. Kind 1 names 2001 to 4048 as OUT(number - 2001), so 2001 gives OUT0. Zero, a number
// outside its kind's range, and any other kind give "0: None" without calling the library.
TEST_F(SensorTabTest, FormatTagNumberNamesTagsOfItsKindOnly) {
    const struct {
        int32_t kind, number;
        const char* text;
        int libraryCalls;
    } cases[] = {
        {0, 0, "0: None", 0},       {0, 1025, "0: None", 0},       {0, 2500, "0: None", 0},
        {1, 2000, "0: None", 0},    {1, 4049, "0: None", 0},       {1, 5, "0: None", 0},
        {2, 12, "0: None", 0},      {0, 12, "12: IN11", 1},        {0, 1024, "1024: IN1023", 1},
        {1, 2001, "2001: OUT0", 1}, {1, 4048, "4048: OUT2047", 1},
    };
    for (const auto& c : cases) {
        // The call counter is cleared for each case, so each row checks only whether its own
        // lookup reached the library.
        tags.getTagNameCalls = 0;
        EXPECT_EQ(ui::FormatTagNumber(c.kind, c.number), c.text) << c.kind << "/" << c.number;
        EXPECT_EQ(tags.getTagNameCalls, c.libraryCalls) << c.kind << "/" << c.number;
    }
    tags.fail = true; // a failing library leaves the name empty
    EXPECT_EQ(ui::FormatTagNumber(0, 7), "7: ");
}

// A name that fills the whole buffer has no NUL of its own and must still be shown.
TEST_F(SensorTabTest, ANameFillingTheWholeBufferIsKept) {
    // A fake whose name lookup fills every byte of the buffer it is given with 'x' and leaves no
    // terminating NUL; its other calls return fixed values.
    class LongNames final : public TagLibrary {
      public:
        float GetTagReading(int32_t) override { return 0; }
        int32_t SetTagReading(int32_t, float) override { return 0; }
        int32_t SetTagOutputValue(int32_t, float, int32_t, int32_t) override { return 0; }
        int32_t ReadInputModule() override { return 0; }
        int32_t IsAutoloaderRunning() override { return 1; }
        int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t n, const char*) override { return n; }
        int32_t GetTagName(int32_t, int32_t, char* buffer, int32_t size) override {
            std::memset(buffer, 'x', static_cast<size_t>(size));
            return 1;
        }
    } names;
    // Held as a named constant so the fake stays installed while the formats below run.
    const auto installed = Seam<TagLibrary>::Install(&names);
    // The expected lengths show at most 20 name characters kept for an input tag and 30 for an
    // output tag, taken whole even though no NUL ends them.
    EXPECT_EQ(ui::FormatTagNumber(0, 3), "3: " + std::string(20, 'x'));
    EXPECT_EQ(ui::FormatTagNumber(1, 2003), "2003: " + std::string(30, 'x'));
}

// Three sensors, where sensor 2 (list row 1) is disabled and carries an out-of-range value tag, an
// output demo tag, one average tag and one STEL tag.
class SensorTabFilled : public SetupTest {
  protected:
    void SetUp() override {
        SetupTest::SetUp();
        MakeSensors({{1, "Stack"}, {2, "Vent"}, {3, "Flue"}}, 3);
        Sensors[2].ValueTag = 1025; // out of range: shown as none
        // 2003 is an output tag, shown as OUT2.
        Sensors[2].DemoTag = 2003;
        // 101 and 224 are input tags, shown as IN100 and IN223.
        Sensors[2].AvTag[1] = 101;
        Sensors[2].StelTag[4] = 224;
        Sensors[2].Enabled = 0;
        SaveSensorSetup();
        GeneralSetup.DemoMode = 1; // the demo row is shown
        Open();
        ShowTab(2);
    }
    // The trailing underscore keeps this helper from hiding the global Sensors table that these
    // tests also use.
    QListWidget* Sensors_() { return Get<QListWidget>("lstSensor"); }
    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        for (int i = 0; i < Sensors_()->count(); ++i)
            entries.push_back(Sensors_()->item(i)->text().toStdString());
        return entries;
    }
};

TEST_F(SensorTabFilled, TheListAndTheSelectedSensorsBoxes) {
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1/ Stack", "2/ Vent", "3/ Flue"}));
    // Opening the tab selects the first entry.
    EXPECT_EQ(Sensors_()->currentRow(), 0);
    // Selecting row 1 fills the boxes from sensor 2.
    Sensors_()->setCurrentRow(1);
    EXPECT_EQ(Text("txtSensorName"), "Vent");
    EXPECT_FALSE(Get<QCheckBox>("chkSensorEnabled")->isChecked());
    EXPECT_EQ(Text("txtValue"), "0: None");
    EXPECT_EQ(Text("txtDemo"), "2003: OUT2");
    EXPECT_EQ(Text("txtAv_1"), "101: IN100");
    EXPECT_EQ(Text("txtAv_2"), "0: None");
    EXPECT_EQ(Text("txtStel_4"), "224: IN223");
    // No tag box can be typed into.
    for (const char* box : {"txtValue", "txtDemo", "txtAv_1", "txtStel_4"})
        EXPECT_TRUE(Get<QLineEdit>(box)->isReadOnly()) << box;
}

TEST_F(SensorTabFilled, FindRunsTheHostDialogOwnedByTheSetupWindow) {
    Sensors_()->setCurrentRow(1);
    // The setup window's native id, which the dialog call must receive as its owner.
    const intptr_t owner = static_cast<intptr_t>(setup->winId());
    const struct {
        const char* row;
        const char* box;
        int32_t kind, current;
        const char* title;
        int32_t choice;
        const char* shown;
    } finds[] = {
        {"Select Tag for Sensor Value:", "txtValue", 0, 0, "Sensor Value from Tag:", 17, "17: IN16"},
        {"Send Demo Value to Tag:", "txtDemo", 1, 3, "Send Sensor Demo Value to Tag:", 5, "2005: OUT4"},
        {"Send Shift 1 Av to:", "txtAv_1", 0, 101, "Shift 1: Send 8 Hr Average to:", 0, "0: None"},
        {"Send Shift 4 STEL to:", "txtStel_4", 0, 224, "Shift 4: Send STEL to:", 224, "224: IN223"},
        {"Send Shift 3 STEL to:", "txtStel_3", 0, 0, "Shift 3: Send STEL to:", 9, "9: IN8"},
    };
    // For an output tag the dialog gets and returns the number less 2000: demo tag 2003 goes in as
    // 3, and a choice of 5 comes back as 2005. The out-of-range value tag goes in as 0, and a
    // choice of 0 clears the average box to "0: None".
    for (const auto& f : finds) {
        tags.dialogCalls.clear();
        // Scripts the number the fake dialog returns for this press.
        tags.dialogChoice = f.choice;
        Press(2, "Find", f.row);
        ASSERT_EQ(tags.dialogCalls.size(), 1u) << f.row;
        EXPECT_EQ(tags.dialogCalls[0].owner, owner) << f.row;
        EXPECT_EQ(tags.dialogCalls[0].kind, f.kind) << f.row;
        EXPECT_EQ(tags.dialogCalls[0].current, f.current) << f.row;
        EXPECT_EQ(tags.dialogCalls[0].title, f.title) << f.row;
        EXPECT_EQ(Text(f.box), f.shown) << f.row;
    }
    EXPECT_EQ(Sensors[2].DemoTag, 2003); // nothing is stored before Save

    // Save writes the shown tags into sensor 2. The check runs on the records in memory and again
    // after Reload, so both the table and the database must hold the new tags.
    Press(2, "Save");
    const auto check = [] {
        EXPECT_EQ(Sensors[2].ValueTag, 17);
        EXPECT_EQ(Sensors[2].DemoTag, 2005);
        EXPECT_EQ(Sensors[2].AvTag[1], 0);
        EXPECT_EQ(Sensors[2].StelTag[3], 9);
        // STEL tag 4 was chosen unchanged and keeps 224.
        EXPECT_EQ(Sensors[2].StelTag[4], 224);
    };
    check();
    Reload();
    check();
}

TEST_F(SensorTabFilled, AFailingDialogLeavesTheBoxAlone) {
    // Makes the fake dialog fail.
    tags.fail = true;
    Press(2, "Find", "Select Tag for Sensor Value:");
    EXPECT_EQ(Text("txtValue"), "0: None");
    EXPECT_TRUE(reporter.texts.empty()); // silently
}

// A name already used by another sensor is accepted. Row 1 stays selected, and the other boxes
// keep their values; Reload shows that the name and the enabled flag were stored.
TEST_F(SensorTabFilled, ARenamedSensorKeepsItsEntrySelected) {
    Sensors_()->setCurrentRow(1);
    Get<QLineEdit>("txtSensorName")->setText("Stack");
    Get<QCheckBox>("chkSensorEnabled")->setChecked(true);
    Press(2, "Save");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1/ Stack", "2/ Stack", "3/ Flue"}));
    EXPECT_EQ(Sensors_()->currentRow(), 1);
    EXPECT_EQ(Text("txtDemo"), "2003: OUT2");
    Reload();
    EXPECT_EQ(Sensors[2].Name, "Stack");
    EXPECT_EQ(Sensors[2].Enabled, 1);
}

// Add New appends sensor 4 with an empty name, disabled and with no tags, and selects it. Reload
// shows it reached the database without a Save.
TEST_F(SensorTabFilled, AddNewWritesADisabledSensorAtOnce) {
    Press(2, "Add New");
    EXPECT_EQ(Entries().back(), "4/ ");
    EXPECT_EQ(Sensors_()->currentRow(), 3);
    EXPECT_EQ(Text("txtSensorName"), "");
    EXPECT_FALSE(Get<QCheckBox>("chkSensorEnabled")->isChecked());
    for (const char* box : {"txtValue", "txtDemo", "txtAv_1", "txtStel_4"})
        EXPECT_EQ(Text(box), "0: None") << box;
    Reload();
    ASSERT_EQ(MaxSensorNumber, 4);
    EXPECT_EQ(Sensors[4].Enabled, 0);
    // Adding a sensor leaves sensor 3 untouched.
    EXPECT_EQ(Sensors[3].Name, "Flue");
}

// Delete Last removes sensor 3 although row 0 is selected, keeps row 0 selected, and stores the
// smaller count at once.
TEST_F(SensorTabFilled, DeleteLastRemovesTheHighestNumberWhateverIsSelected) {
    Sensors_()->setCurrentRow(0);
    Press(2, "Delete Last");
    EXPECT_EQ(MaxSensorNumber, 2);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1/ Stack", "2/ Vent"}));
    EXPECT_EQ(Sensors_()->currentRow(), 0);
    EXPECT_EQ(Text("txtSensorName"), "Stack");
    Reload();
    EXPECT_EQ(MaxSensorNumber, 2);

    // The selected last sensor goes too; its boxes stay until another entry is chosen,
    // and a Save then has no sensor to write into.
    Sensors_()->setCurrentRow(1);
    Press(2, "Delete Last");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1/ Stack"}));
    EXPECT_EQ(Text("txtSensorName"), "Vent");
    Press(2, "Save");
    EXPECT_EQ(MaxSensorNumber, 1);
    // Sensor 1 keeps the name Stack, so the leftover Vent boxes were not written into the
    // remaining sensor.
    EXPECT_EQ(Sensors[1].Name, "Stack");
    Reload();
    EXPECT_EQ(MaxSensorNumber, 1);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// Three deletes empty the table; a fourth delete and a Save on the empty list leave the count at
// zero, in memory and in the database.
TEST_F(SensorTabFilled, DeletingTheOnlySensorLeavesAnEmptyTable) {
    Press(2, "Delete Last");
    Press(2, "Delete Last");
    Press(2, "Delete Last");
    EXPECT_EQ(MaxSensorNumber, 0);
    EXPECT_EQ(Sensors_()->count(), 0);
    Press(2, "Delete Last"); // nothing left to delete
    Press(2, "Save");
    EXPECT_EQ(MaxSensorNumber, 0);
    Reload();
    EXPECT_EQ(MaxSensorNumber, 0);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// A tag's host name is often wider than its box: the box shows the tag's number (its text
// from the start, not scrolled to the end) and gives the whole text on hover and to a
// screen reader.
TEST_F(SensorTabFilled, ATagWiderThanItsBoxShowsItsNumberAndTheWholeTextOnHover) {
    // A fake that clears the buffer and copies a host name wider than the box, keeping its NUL
    // inside the given size.
    class HostNames final : public TagLibrary {
      public:
        float GetTagReading(int32_t) override { return 0; }
        int32_t SetTagReading(int32_t, float) override { return 0; }
        int32_t SetTagOutputValue(int32_t, float, int32_t, int32_t) override { return 0; }
        int32_t ReadInputModule() override { return 0; }
        int32_t IsAutoloaderRunning() override { return 1; }
        int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t n, const char*) override { return n; }
        int32_t GetTagName(int32_t, int32_t, char* buffer, int32_t size) override {
            std::memset(buffer, 0, static_cast<size_t>(size));
            std::strncpy(buffer, "O2 8h avg shift 1", static_cast<size_t>(size) - 1);
            return 1;
        }
    } names;
    const auto installed = Seam<TagLibrary>::Install(&names);
    // The boxes take the fake's name only when sensor 2 is selected after the fake is installed.
    Sensors_()->setCurrentRow(0);
    Sensors_()->setCurrentRow(1);
    auto* box = Get<QLineEdit>("txtAv_1");
    const QString whole = QStringLiteral("101: O2 8h avg shift 1");
    ASSERT_EQ(box->text(), whole);
    // Guards the premise that the whole text is wider than the box.
    ASSERT_GT(box->fontMetrics().horizontalAdvance(whole), box->width()); // it does not fit
    // A cursor at 0 means the box shows the start of the text, which is the tag number.
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_EQ(box->toolTip(), whole);
    // The accessible name is the row's label, and the description is the full text.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(read->text(QAccessible::Name), "Send Shift 1 Av to:");
    EXPECT_EQ(read->text(QAccessible::Description), whole);
}

} // namespace
} // namespace velmora::test
