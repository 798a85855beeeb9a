/*
 * Tests the configuration file's global start-up, load and save procedures, which cover the
 * general rows, the shift rows and the sensor table. Each test checks both what the file holds and
 * the globals the procedures fill. A scripted UI records shown messages, busy-pointer depth and
 * close requests, and a recording reporter collects error texts of the form "Name, Line: 0, Error:
 * number-description". Helpers open the file through the same database engine to read, overwrite
 * or seed rows. A raw SQLite handle edits or damages the file where the engine would not. Most
 * failures are reported and the procedure carries on; a failed general-setup load instead shows
 * one message and asks the program to close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/fields.h"
#include "db/limits_db.h"
#include "db/store.h"
#include "db/password_hash.h"
#include "db/store_file.h"
#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Fixture over DbTest, which supplies `folder` and the file path `ConfigDbPath`; the file does not
// exist until a table check or a helper creates it.
class ConfigDbTest : public test::DbTest {
  protected:
    // Records every message shown, the busy depth at each showing, the busy calls and depth, and
    // the close requests, so tests can check both the message and the pointer state around it.
    test::ScriptedUi ui;
    // Collects each error text the procedures report, in order; most tests expect it empty or to
    // hold exact lines.
    test::RecordingReporter reporter;

    // The start-up sequence's four database steps.
    static void StartUp() {
        // The two table checks create or complete the file before the two loads read it; a load
        // run on a missing file takes the failure path instead (see MissingFileTakesTheErrorPath).
        CheckTableGeneralInformation();
        CheckTableShiftSetup();
        OnStart2_GetGenSetup();
        OnStart3_GetSensorSetup();
    }

    // Reads every general row as an (Item, Value) text pair in recordset order, so index i is file
    // row i + 1, matching how the load reads rows by position.
    static Rows ReadGeneralRows() {
        Rows rows;
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kGeneralInformationTable);
        while (!rs.Eof()) {
            rows.emplace_back(VariantText(rs.Fields("Item").Value()),
                              VariantText(rs.Fields("Value").Value()));
            rs.MoveNext();
        }
        return rows;
    }

    // Replaces the whole general table: deletes each row while walking it, then appends `rows` in
    // the given order, so a later read sees exactly `rows`; an empty list leaves the table empty.
    static void WriteGeneralRows(const Rows& rows) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kGeneralInformationTable);
        while (!rs.Eof()) {
            rs.Delete();
            rs.MoveNext();
        }
        for (const auto& [item, value] : rows) {
            rs.AddNew();
            rs.Fields("Item") = item;
            rs.Fields("Value") = value;
            rs.Update();
        }
        db.Close();
    }

    // The rows of a new file with the value of row `row` (1-based) replaced.
    Rows DefaultRowsWith(size_t row, const std::string& value) {
        // Creates the file with its defaults first if needed; for example DefaultRowsWith(17, "9")
        // gives the default rows with the Scan Rate value set to "9". The file itself stays
        // unchanged until the caller writes the rows back.
        CheckTableGeneralInformation();
        Rows rows = ReadGeneralRows();
        rows.at(row - 1).second = value;
        return rows;
    }

    // One sensor row to seed; AddSensorRows gives the remaining tag columns fixed values.
    struct SensorRow {
        Variant number;
        std::string name;
        int16_t enabled, valueTag;
    };
    // Appends the rows after any already present, deleting nothing. Each row gets Demo_Tag 2001,
    // and for shift s an average tag of 100 + s and a Stel tag of 200 + s. For example, shift 3's
    // average tag is 103 and shift 4's Stel tag is 204.
    static void AddSensorRows(const std::vector<SensorRow>& rows) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kSensorTable);
        for (const SensorRow& r : rows) {
            rs.AddNew();
            rs.Fields("Number") = r.number;
            rs.Fields("Name") = r.name;
            rs.Fields("Enabled") = r.enabled;
            rs.Fields("Value_Tag") = r.valueTag;
            rs.Fields("Demo_Tag") = int16_t{2001};
            for (int s = 1; s <= 4; ++s) {
                rs.Fields("Shift_" + std::to_string(s) + "_Av_Tag") = static_cast<int16_t>(100 + s);
                rs.Fields("Shift_" + std::to_string(s) + "_Stel_Tag") = static_cast<int16_t>(200 + s);
            }
            rs.Update();
        }
        db.Close();
    }

    // Checks the one failure path of the general-setup load. The path must show exactly one OK
    // message with the path and cause, set StartupFailed, restore the pointer before showing,
    // request one close and report once under OnStart2_GetGenSetup. With no description given, the
    // runtime's own text for the error number is used.
    void ExpectLoadFailure(int32_t error, std::string description = "") {
        if (description.empty()) description = ErrorDescription(error);
        ASSERT_EQ(ui.shown.size(), 1u);
        // The file and the cause on a line of their own between the two known lines.
        EXPECT_EQ(ui.shown[0].text, "Error Opening General Setup Data!\r\n" + ConfigDbPath + ": " +
                                        std::to_string(error) + "-" + description +
                                        "\r\n\r\nExiting Program");
        EXPECT_TRUE(StartupFailed);
        EXPECT_EQ(ui.shown[0].title, "Velmoraii");
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
        // A busy depth above zero here would leave the wait pointer up while the user reads the
        // message.
        EXPECT_EQ(ui.busyDepthAtShow[0], 0) << "the normal pointer is back before the message";
        EXPECT_EQ(ui.closeRequests, 1);
        ASSERT_EQ(reporter.texts.size(), 1u);
        EXPECT_EQ(reporter.texts[0], ErrorText("OnStart2_GetGenSetup", error, description));
    }
};

// A first start must build the whole file and load its defaults without any message, report or
// close request.
TEST_F(ConfigDbTest, FirstStartCreatesTheFileAndLoadsTheDefaults) {
    ASSERT_FALSE(std::filesystem::exists(ConfigDbPath));
    StartUp();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ui.closeRequests, 0);
    EXPECT_EQ(ui.busyDepth, 0);
    // Each of the steps sets the busy pointer, and a depth back at 0 shows every set was undone.
    EXPECT_GE(ui.busyCalls, 4);

    const Rows rows = ReadGeneralRows();
    ASSERT_EQ(rows.size(), 32u); // no DemoMode row until the first save
    EXPECT_EQ(rows[0].first, "Support Company");
    EXPECT_EQ(rows[5].first, "Support Address4");
    // Indices are 0-based: index 9 is file row 10, Password Enabled.
    EXPECT_EQ(rows[9], (std::pair<std::string, std::string>{"Password Enabled", "0"}));
    // A new file spells this item "Decimal PLaces", while a save writes "Decimal Places" (see
    // SaveWritesExactlyTheRowTable); the load goes by position, so both spellings read the same.
    EXPECT_EQ(rows[20], (std::pair<std::string, std::string>{"Decimal PLaces", "2"}));
    EXPECT_EQ(rows[22], (std::pair<std::string, std::string>{"Shift_1_Start", "00:00"}));
    EXPECT_EQ(rows[30], (std::pair<std::string, std::string>{"Report Path", folder.path() + "/Velmora"}));
    EXPECT_EQ(rows[31], (std::pair<std::string, std::string>{"Auto Print", "0"}));

    const GeneralSetupRec& g = GeneralSetup;
    EXPECT_FALSE(g.SupportCompany.empty());
    EXPECT_FALSE(g.SupportAddress4.empty());
    EXPECT_EQ(g.PasswordEnabled, 0);
    // The known first passwords, yet not in clear even in a new file.
    for (size_t row : {10, 11, 12}) {
        // Indices 10 to 12 are file rows 11 to 13, the three password levels.
        EXPECT_EQ(KindOfStoredPassword(rows[row].second), StoredPasswordKind::Hashed) << rows[row].second;
    }
    EXPECT_TRUE(PasswordMatches(g.PasswordLevel1, "gomex1"));
    EXPECT_TRUE(PasswordMatches(g.PasswordLevel2, "gomex2"));
    EXPECT_TRUE(PasswordMatches(g.PasswordLevel3, "gomex3"));
    EXPECT_EQ(g.PasswordTimeOutMinutes, 5);
    EXPECT_EQ(g.ClientName, "XYZ Corporation");
    EXPECT_EQ(g.ScanRate, 5);
    EXPECT_EQ(g.ConfirmToClose, 1);
    EXPECT_EQ(g.DecimalPlaces, 2);
    // The value format follows DecimalPlaces: 2 places gives "0.00", and 3 gives "0.000" after the
    // reload in SaveWritesExactlyTheRowTable.
    EXPECT_EQ(ValueFormat, "0.00");
    EXPECT_EQ(g.Units, "ppb");
    EXPECT_EQ(g.ReportPath, folder.path() + "/Velmora");
    EXPECT_EQ(g.DemoMode, 0);
    // An empty sensor table leaves no sensors: the highest number and the array's upper bound are
    // both 0.
    EXPECT_EQ(MaxSensorNumber, 0);
    EXPECT_EQ(Sensors.Upper(), 0);

    Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
    const TableFields f = db.TableDefs()[kSensorTable].Fields();
    // There are 13 columns: Number, Name, Enabled, Value_Tag, Demo_Tag and two per shift for four
    // shifts (5 + 8). Only Name is text.
    ASSERT_EQ(f.Count(), 13);
    const char* names[] = {"Number",           "Name",           "Enabled",          "Value_Tag",
                           "Demo_Tag",         "Shift_1_Av_Tag", "Shift_1_Stel_Tag", "Shift_2_Av_Tag",
                           "Shift_2_Stel_Tag", "Shift_3_Av_Tag", "Shift_3_Stel_Tag", "Shift_4_Av_Tag",
                           "Shift_4_Stel_Tag"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(f[i].Name(), names[i]);
        EXPECT_EQ(f[i].Type(), i == 1 ? dbText : dbInteger) << names[i];
    }
    EXPECT_EQ(db.OpenRecordset(kSensorTable).RecordCount(), 0);
    db.Close();

    // A second start finds everything and adds nothing.
    CheckTableGeneralInformation();
    CheckTableShiftSetup();
    EXPECT_EQ(ReadGeneralRows().size(), 32u);
    EXPECT_TRUE(reporter.texts.empty());
}

// An existing file whose sensor table has only two columns must get the eleven missing ones
// appended in order, with nothing reported.
TEST_F(ConfigDbTest, MissingTableAndFieldsAreAddedToAnExistingFile) {
    CheckTableGeneralInformation();
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        TableDef td = db.CreateTableDef(kSensorTable);
        td.Fields().Append(td.CreateField("Number", dbInteger));
        td.Fields().Append(td.CreateField("Name", dbText));
        db.TableDefs().Append(td);
        db.Close();
    }
    CheckTableShiftSetup();
    Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
    EXPECT_EQ(db.TableDefs()[kSensorTable].Fields().Count(), 13);
    EXPECT_EQ(db.TableDefs()[kSensorTable].Fields()[12].Name(), "Shift_4_Stel_Tag");
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(ConfigDbTest, RowsAreReadByPosition) {
    // Items in reverse order: each value still lands by its row number.
    Rows rows = DefaultRowsWith(17, "9");
    // Only the item names are reversed; each value stays at its position, so a load by name would
    // pick up the wrong values.
    Rows shuffled = rows;
    for (size_t i = 0; i < rows.size(); ++i)
        shuffled[i].first = rows[rows.size() - 1 - i].first;
    // Index 15 is Client Name, 21 is Units, and 22 and 23 are shift 1's start and stop.
    shuffled[15].second = "Acme Gas";
    shuffled[22].second = "22:00";
    shuffled[23].second = "06:00";
    shuffled[21].second = "mg/m3";
    WriteGeneralRows(shuffled);
    OnStart2_GetGenSetup();
    EXPECT_TRUE(reporter.texts.empty());
    EXPECT_EQ(GeneralSetup.ScanRate, 9);
    EXPECT_EQ(GeneralSetup.ClientName, "Acme Gas");
    EXPECT_EQ(GeneralSetup.Units, "mg/m3");
    // Times load as fractions of a day: "22:00" gives 22/24 and "06:00" gives 6/24.
    EXPECT_DOUBLE_EQ(Shifts[1].Start, 22.0 / 24.0);
    EXPECT_DOUBLE_EQ(Shifts[1].Stop, 6.0 / 24.0);
}

// The expected values follow rounding half to even: "2.5" gives 2 and "3.5" gives 4. A leading
// number is kept ("7 sec" gives 7), and text with no number or an empty value gives 0. None of
// these is reported.
TEST_F(ConfigDbTest, NumericSettingsTakeTheLeadingNumberRoundedToEven) {
    const struct {
        const char* text;
        int16_t scanRate;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"7 sec", 7}, {"abc", 0}, {"", 0}, {"32767", 32767}};
    for (const auto& c : cases) {
        WriteGeneralRows(DefaultRowsWith(17, c.text));
        // Presetting 99 proves the load wrote the field, including the cases that load 0.
        GeneralSetup.ScanRate = 99;
        OnStart2_GetGenSetup();
        EXPECT_EQ(GeneralSetup.ScanRate, c.scanRate) << c.text;
    }
    EXPECT_TRUE(reporter.texts.empty());
    EXPECT_EQ(ui.closeRequests, 0);
}

// A number setting out of range is named with its row and value, the value of a new
// configuration is used, and the rest loads: no silent non-scanning, no exit for one row.
TEST_F(ConfigDbTest, ANumberSettingOutOfRangeIsNamedAndTheRestLoads) {
    const std::string general = "OnStart2_GetGenSetup, Line: 0, Error: ";
    const struct {
        size_t row;
        const char* text;
        // A pointer to member selects which GeneralSetup field each case checks.
        int16_t GeneralSetupRec::*field;
        int16_t loaded;
        std::vector<std::string> reports;
    } cases[] = {
        {17, "-5", &GeneralSetupRec::ScanRate, 5,
         {general + "5-General_Information row 17, Scan Rate: \"-5\" is out of range (0 to 32767); 5 used"}},
        {17, "99999", &GeneralSetupRec::ScanRate, 5,
         {general + "6-General_Information row 17, Scan Rate: \"99999\" is out of range (0 to 32767); 5 used"}},
        {17, "32768", &GeneralSetupRec::ScanRate, 5,
         {general + "6-General_Information row 17, Scan Rate: \"32768\" is out of range (0 to 32767); 5 used"}},
        {17, "0", &GeneralSetupRec::ScanRate, 0, {}}, // no scanning, as the user chose
        {32, "32768", &GeneralSetupRec::AutoPrint, 0,
         {general +
          "6-General_Information row 32, Auto Print: \"32768\" is out of range (-32768 to 32767); 0 used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteGeneralRows(DefaultRowsWith(c.row, c.text));
        reporter.texts.clear();
        // Each case starts from a default record, so a loaded field cannot be left over from the
        // previous case.
        GeneralSetup = GeneralSetupRec{};
        OnStart2_GetGenSetup();
        EXPECT_EQ(GeneralSetup.*c.field, c.loaded);
        EXPECT_EQ(reporter.texts, c.reports);
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_EQ(ui.closeRequests, 0);
        EXPECT_EQ(GeneralSetup.ConfirmToClose, 1); // the rows after it loaded
        EXPECT_EQ(GeneralSetup.ReportPath, folder.path() + "/Velmora");
    }
}

// The longest shelving time, row 34, came after files with 33 rows: such a file reads 8
// hours, unsaid, and gets the row at its next save without an audit entry for it. A value
// that is no whole number of hours from 1 to 168 is named once and 8 used.
TEST_F(ConfigDbTest, TheLongestShelvingTimeOfAFileFromBeforeIsEightAndAnOddOneIsNamed) {
    // A start and a save write 34 rows, adding DemoMode and Maximum Shelving Hours. Dropping the
    // last row gives the 33-row shape of an older file.
    StartUp();
    SaveGenSetup();
    Rows older = ReadGeneralRows();
    ASSERT_EQ(older.size(), 34u);
    older.pop_back();
    const std::string named = "OnStart2_GetGenSetup, Line: 0, Error: ";
    // Builds the single expected report for an odd value. Numbers that are not whole hours from 1
    // to 168 report error 5 ("0", "169", "-3", "2.5", "1e10"). Text that is no number reports
    // error 13 ("NaN", "abc", "12h", " "). Surrounding spaces are ignored, so " 168 " loads 168.
    const auto odd = [&](int error, const char* text) {
        return std::vector<std::string>{named + std::to_string(error) + "-General_Information row 34, Maximum " +
                                        "Shelving Hours: \"" + text + "\" is not a whole number from 1 to 168; 8 used"};
    };
    const struct {
        const char* text; // nullptr: the file has no row 34
        int32_t loaded;
        std::vector<std::string> reports;
    } cases[] = {
        {nullptr, 8, {}},   {"12", 12, {}},          {" 168 ", 168, {}},       {"1", 1, {}},
        {"0", 8, odd(5, "0")}, {"169", 8, odd(5, "169")}, {"-3", 8, odd(5, "-3")}, {"2.5", 8, odd(5, "2.5")},
        {"NaN", 8, odd(13, "NaN")}, {"abc", 8, odd(13, "abc")}, {"12h", 8, odd(13, "12h")}, {" ", 8, odd(13, " ")},
        {"1e10", 8, odd(5, "1e10")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no row");
        Rows rows = older;
        if (c.text) rows.emplace_back("Maximum Shelving Hours", c.text);
        WriteGeneralRows(rows);
        reporter.texts.clear();
        // Presetting 99 shows that even a missing row sets the value, here to 8.
        MaxShelveHoursSetting = 99;
        OnStart2_GetGenSetup();
        EXPECT_EQ(MaxShelveHoursSetting, c.loaded);
        EXPECT_EQ(reporter.texts, c.reports);
        EXPECT_EQ(ui.closeRequests, 0);
        EXPECT_EQ(GeneralSetup.DemoMode, 0); // the row before it loaded
    }

    // Saving the 33-row file appends the row with "8" and audits nothing. A later real change is
    // audited with "8" as its old value.
    WriteGeneralRows(older);
    OnStart2_GetGenSetup();
    ClearAudit();
    SaveGenSetup();
    EXPECT_EQ(ReadGeneralRows().back(), (std::pair<std::string, std::string>{"Maximum Shelving Hours", "8"}));
    EXPECT_TRUE(PendingAudit().empty()) << PendingAudit().front().subject;
    MaxShelveHoursSetting = 24;
    SaveGenSetup();
    ASSERT_EQ(PendingAudit().size(), 1u);
    EXPECT_EQ(PendingAudit()[0].subject, "General: Maximum Shelving Hours");
    EXPECT_EQ(PendingAudit()[0].oldValue, "8");
    EXPECT_EQ(PendingAudit()[0].newValue, "24");
    // The sensor limits' load keeps the site setting loaded before it.
    LoadSensorLimits();
    // Loading the sensor limits afterwards must not replace the site setting with its own value.
    EXPECT_EQ(MaxShelveHoursSetting, 24);
}

// Password Enabled is stricter than the other number rows: "1x" and a lone space fail the whole
// load with a type mismatch, while " 1 " loads as 1.
TEST_F(ConfigDbTest, PasswordEnabledMustBeANumber) {
    for (const char* text : {"1x", " "}) {
        WriteGeneralRows(DefaultRowsWith(10, text));
        // The recorders are cleared each round because ExpectLoadFailure expects exactly one
        // message, one close and one report.
        ui.shown.clear();
        ui.busyDepthAtShow.clear();
        ui.closeRequests = 0;
        reporter.texts.clear();
        OnStart2_GetGenSetup();
        ExpectLoadFailure(kErrTypeMismatch);
    }
    WriteGeneralRows(DefaultRowsWith(10, " 1 "));
    reporter.texts.clear();
    OnStart2_GetGenSetup();
    EXPECT_TRUE(reporter.texts.empty());
    EXPECT_EQ(GeneralSetup.PasswordEnabled, 1);
}

TEST_F(ConfigDbTest, FewerThanTenRowsEndTheProgram) {
    // Only nine rows are kept. The load fills the rows it finds before failing at row 10, so the
    // changed Support Company in row 1 is already in memory.
    Rows rows = DefaultRowsWith(1, "Gas Care Ltd");
    rows.resize(9);
    WriteGeneralRows(rows);
    OnStart2_GetGenSetup();
    ExpectLoadFailure(kErrTypeMismatch); // row 10 reads as empty text
    EXPECT_EQ(GeneralSetup.SupportCompany, "Gas Care Ltd");
}

TEST_F(ConfigDbTest, MissingFileTakesTheErrorPath) {
    // No table check has run, so the file is missing and the load itself fails.
    OnStart2_GetGenSetup();
    ExpectLoadFailure(kErrCouldntFindFile, "Couldn't find file '" + ConfigDbPath + "'.");
}

// A file that does not open says so once per procedure: the steps that need it are
// skipped, not each reported as "Object variable or With block variable not set".
TEST_F(ConfigDbTest, AConfigurationFileThatDoesNotOpenIsReportedOncePerProcedure) {
    { std::ofstream(ConfigDbPath, std::ios::binary) << std::string(4000, '\x5a'); }
    // The file is filled with 4000 bytes that form no database, so every open fails with error
    // 3343 and this description.
    const std::string damaged = "3343-Unrecognized database format '" + ConfigDbPath + "'.";
    const struct {
        const char* name;
        void (*run)();
    } procedures[] = {
        {"CheckTableGeneralInformation", CheckTableGeneralInformation},
        {"CheckTableShiftSetup", CheckTableShiftSetup},
        {"OnStart3_GetSensorSetup", OnStart3_GetSensorSetup},
        {"SaveGenSetup", SaveGenSetup},
        {"SaveSensorSetup", SaveSensorSetup},
    };
    // Two sensor records give the sensor save something to write before it meets the file.
    MaxSensorNumber = 2;
    RedimSensors();
    for (const auto& p : procedures) {
        reporter.texts.clear();
        p.run();
        // Each procedure reports exactly one line under its own name.
        EXPECT_EQ(reporter.texts, std::vector<std::string>{std::string(p.name) + ", Line: 0, Error: " + damaged});
    }
}

TEST_F(ConfigDbTest, SaveWritesExactlyTheRowTable) {
    StartUp();
    // A table with extra rows: they are removed, and the three last rows appended.
    Rows rows = ReadGeneralRows();
    for (int i = 0; i < 8; ++i)
        rows.emplace_back("Junk", "x");
    WriteGeneralRows(rows);
    // An empty client name is saved as a single space, and it reloads as " ", not as empty.
    GeneralSetup.ClientName = "";
    GeneralSetup.DemoMode = 1;
    GeneralSetup.DecimalPlaces = 3;
    // Shift 2 runs from 7/24 of a day to 15/24 + 30/1440 of a day, which saves as "07:00" and
    // "15:30" at indices 24 and 25.
    Shifts[2].Start = 7.0 / 24.0;
    Shifts[2].Stop = 15.0 / 24.0 + 30.0 / 1440.0;
    SaveGenSetup();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    EXPECT_EQ(ui.busyDepth, 0);
    const Rows saved = ReadGeneralRows();
    ASSERT_EQ(saved.size(), 34u);
    EXPECT_EQ(saved[15], (std::pair<std::string, std::string>{"Client Name", " "}));
    EXPECT_EQ(saved[20], (std::pair<std::string, std::string>{"Decimal Places", "3"}));
    EXPECT_EQ(saved[24], (std::pair<std::string, std::string>{"Shift_2_Start", "07:00"}));
    EXPECT_EQ(saved[25], (std::pair<std::string, std::string>{"Shift_2_Stop", "15:30"}));
    EXPECT_EQ(saved[30].first, "Report Path");
    EXPECT_EQ(saved[32], (std::pair<std::string, std::string>{"DemoMode", "1"}));
    EXPECT_EQ(saved[33], (std::pair<std::string, std::string>{"Maximum Shelving Hours", "8"}));

    // The globals are cleared before the reload, so the checks see only what came from the file.
    ResetRecords();
    OnStart2_GetGenSetup();
    EXPECT_EQ(GeneralSetup.ClientName, " ");
    EXPECT_EQ(GeneralSetup.DemoMode, 1);
    EXPECT_EQ(ValueFormat, "0.000");
    EXPECT_DOUBLE_EQ(Shifts[2].Stop, 15.5 / 24.0);
    // Saving an empty table adds all 34 rows.
    WriteGeneralRows({});
    SaveGenSetup();
    EXPECT_EQ(ReadGeneralRows().size(), 34u);
}

TEST_F(ConfigDbTest, PasswordsInClearAreHashedAtTheNextSaveAndAnUnreadableOneIsKept) {
    // An older file: rows 11 to 13 in clear; row 12 then damaged instead.
    const std::string damaged = "$pbkdf2-sha256$120000$c2FsdHNhbHQ$cut";
    // Row 11 is in clear text ("alpha"), row 12 holds a value shaped like a hash but unreadable,
    // and row 13 is a single space.
    Rows rows = DefaultRowsWith(11, "alpha");
    rows[11].second = damaged;
    rows[12].second = " "; // emptied, as a save keeps it
    WriteGeneralRows(rows);
    OnStart2_GetGenSetup();
    // Only the unreadable row is reported; the clear password in row 11 loads as stored.
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{ErrorText("OnStart2_GetGenSetup", kErrInvalidCall,
                                                 "General_Information row 12, Password Level 2: the stored "
                                                 "password is unreadable and matches nothing; set it again in "
                                                 "the password setup")});
    EXPECT_EQ(GeneralSetup.PasswordLevel1, "alpha") << "still usable as it was";

    // The save hashes row 11 in both the file and memory. It writes rows 12 and 13 back unchanged.
    SaveGenSetup();
    const Rows saved = ReadGeneralRows();
    EXPECT_EQ(KindOfStoredPassword(saved[10].second), StoredPasswordKind::Hashed);
    EXPECT_TRUE(PasswordMatches(saved[10].second, "alpha"));
    EXPECT_EQ(GeneralSetup.PasswordLevel1, saved[10].second) << "memory holds what the file holds";
    EXPECT_EQ(saved[11].second, damaged);
    EXPECT_EQ(saved[12].second, " ");
    // A save of what is already hashed writes it again as it is.
    SaveGenSetup();
    EXPECT_EQ(ReadGeneralRows()[10].second, saved[10].second);
}

TEST_F(ConfigDbTest, SensorsLoadByNumberAndSaveAsOneToMax) {
    StartUp();
    // Rows are numbered 5, 1 and 2, out of order. The load sizes Sensors to the highest number, 5,
    // and places each row by its number, not its position.
    AddSensorRows({{int16_t{5}, "NH3 East", 1, 17}, {int16_t{1}, "CO Pump", 1, 3}, {int16_t{2}, "", 0, 4}});
    OnStart3_GetSensorSetup();
    EXPECT_TRUE(reporter.texts.empty());
    ASSERT_EQ(MaxSensorNumber, 5);
    ASSERT_EQ(Sensors.Upper(), 5);
    EXPECT_EQ(Sensors[5].Name, "NH3 East");
    EXPECT_EQ(Sensors[5].ValueTag, 17);
    EXPECT_EQ(Sensors[5].DemoTag, 2001);
    EXPECT_EQ(Sensors[5].AvTag[3], 103);
    EXPECT_EQ(Sensors[5].StelTag[4], 204);
    EXPECT_EQ(Sensors[1].Name, "CO Pump");
    EXPECT_EQ(Sensors[2].Name, ""); // written empty from outside: read as it is
    EXPECT_EQ(Sensors[3].Name, "");
    EXPECT_EQ(Sensors[4].Enabled, 0);

    // The numbers no row names stay gaps: saved, they would become sensors with records.
    EXPECT_TRUE(Sensors[3].Unconfigured && Sensors[4].Unconfigured);
    EXPECT_FALSE(Sensors[1].Unconfigured || Sensors[2].Unconfigured || Sensors[5].Unconfigured);
    // The save writes only the numbered sensors, in order 1, 2, 5, so the gaps at 3 and 4 add no
    // rows.
    SaveSensorSetup();
    EXPECT_TRUE(reporter.texts.empty());
    Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
    Recordset rs = db.OpenRecordset(kSensorTable);
    for (int16_t n : {int16_t{1}, int16_t{2}, int16_t{5}}) {
        ASSERT_FALSE(rs.Eof());
        EXPECT_TRUE(rs.Fields("Number").Value().SameAs(n));
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
    db.Close();
    ResetRecords();
    OnStart3_GetSensorSetup();
    EXPECT_EQ(MaxSensorNumber, 5);
    EXPECT_EQ(Sensors[5].Name, "NH3 East");
    EXPECT_TRUE(Sensors[3].Unconfigured);

    // One sensor fewer: the last row goes, and the gaps below it were never sensors.
    MaxSensorNumber = 4;
    // Shrinking to 4 drops sensor 5. The reload then finds 2 as the highest number, because 3 and
    // 4 were never written.
    RedimSensors();
    SaveSensorSetup();
    ResetRecords();
    OnStart3_GetSensorSetup();
    EXPECT_EQ(MaxSensorNumber, 2);
    EXPECT_EQ(Sensors[1].Name, "CO Pump");
}

TEST_F(ConfigDbTest, ARowNumberedOutOfRangeIsReportedOnceAndSkipped) {
    struct Case {
        const char* badNumber; // written beside the seam: no 16-bit column stops another program
        const char* shown;
    };
    // "NULL" stores an SQL NULL, which the report shows as empty text.
    for (const Case c : {Case{"-3", "-3"}, Case{"40000", "40000"}, Case{"0", "0"}, Case{"NULL", ""}}) {
        SCOPED_TRACE(c.badNumber);
        ResetRecords();
        reporter.texts.clear();
        std::filesystem::remove(ConfigDbPath);
        StartUp();
        // The row is added as 9 through the engine, then renumbered by raw SQL, since values such
        // as 40000 go in only that way.
        AddSensorRows({{int16_t{1}, "A", 1, 1}, {int16_t{9}, "Bad", 1, 2}, {int16_t{2}, "B", 1, 3}});
        test::RawDb raw(ConfigDbPath);
        ASSERT_EQ(raw.Exec(std::string("UPDATE Sensor SET Number = ") + c.badNumber + " WHERE Number = 9"),
                  SQLITE_OK);

        OnStart3_GetSensorSetup();
        // The bad row is skipped with one error-9 report; the other two rows still load and set
        // the highest number to 2.
        EXPECT_EQ(reporter.texts, std::vector<std::string>{
                                      std::string("OnStart3_GetSensorSetup, Line: 0, Error: 9-Sensor row "
                                                  "numbered ") +
                                      c.shown + " skipped"});
        EXPECT_EQ(MaxSensorNumber, 2);
        EXPECT_EQ(Sensors[1].Name, "A");
        EXPECT_EQ(Sensors[2].Name, "B");
        EXPECT_EQ(Sensors[2].ValueTag, 3);
        EXPECT_EQ(Sensors[0].Name, ""); // nothing lands in the unused record
    }
}

// Two rows with one number: both are named, the first keeps the sensor, and nothing of
// the second lands on it.
TEST_F(ConfigDbTest, RowsSharingANumberAreNamedAndTheFirstKeepsIt) {
    const std::string skipped = "OnStart3_GetSensorSetup, Line: 0, Error: 9-Sensor rows ";
    const struct {
        const char* what;
        std::vector<SensorRow> rows;
        std::vector<std::string> reports;
        int16_t max;
        std::vector<std::string> names; // sensors 1..max
    } cases[] = {
        {"the second of two",
         {{int16_t{1}, "A", 1, 1}, {int16_t{2}, "B", 1, 2}, {int16_t{2}, "C", 1, 3}},
         {skipped + "2 and 3 are both numbered 2: row 3 skipped"},
         2,
         {"A", "B"}},
        {"three rows of one number among others",
         {{int16_t{3}, "A", 1, 1}, {int16_t{3}, "B", 1, 2}, {int16_t{1}, "C", 1, 3}, {int16_t{3}, "D", 0, 4}},
         {skipped + "1 and 2 are both numbered 3: row 2 skipped",
          skipped + "1 and 4 are both numbered 3: row 4 skipped"},
         3,
         {"C", "", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecords();
        std::filesystem::remove(ConfigDbPath);
        StartUp();
        reporter.texts.clear();
        AddSensorRows(c.rows);
        OnStart3_GetSensorSetup();
        EXPECT_EQ(reporter.texts, c.reports);
        ASSERT_EQ(MaxSensorNumber, c.max);
        for (int16_t n = 1; n <= c.max; ++n)
            EXPECT_EQ(Sensors[n].Name, c.names[static_cast<size_t>(n - 1)]) << n;
    }
    // The kept sensor's own values, not the skipped row's.
    EXPECT_EQ(Sensors[3].ValueTag, 1);
    EXPECT_EQ(Sensors[3].Enabled, 1);
}

// A stray 32767 among sensors 1..3 makes no 32,764 sensors: only numbered rows get
// records, and a save writes only them.
TEST_F(ConfigDbTest, AStrayHighNumberGetsRecordsOnlyForTheConfiguredSensors) {
    StartUp();
    AddSensorRows({{int16_t{1}, "A", 1, 1}, {int16_t{2}, "B", 1, 2}, {int16_t{3}, "C", 1, 3},
                   {int16_t{32767}, "Stray", 1, 4}});
    OnStart3_GetSensorSetup();
    ASSERT_EQ(MaxSensorNumber, 32767);
    // A running shift 1 with a start and a stop makes Shift_StoreData write one record per
    // configured sensor into the store file chosen by the start time.
    const double start = MakeDate(2004, 3, 5, 7, 0, 0);
    Shifts[1].Running = 1;
    Shifts[1].StartTime = start;
    Shifts[1].StopTime = MakeDate(2004, 3, 5, 15, 0, 0);
    Shift_StoreData();
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    std::vector<std::string> stored;
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(start), false, false, kStoreConnect);
        Recordset rs = db.OpenRecordset(GetRecordSetString(1), dbOpenDynaset);
        for (; !rs.Eof(); rs.MoveNext())
            stored.push_back(VariantText(rs.Fields("Sensor_No").Value()) + " " +
                             VariantText(rs.Fields("Sensor_Name").Value()));
        db.Close();
    }
    // Only the four numbered sensors get records, not the 32,763 numbers between 3 and the stray
    // one.
    EXPECT_EQ(stored, (std::vector<std::string>{"1 A", "2 B", "3 C", "32767 Stray"}));

    SaveSensorSetup();
    test::RawDb raw(ConfigDbPath);
    // The save writes the same four rows and no gaps.
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sensor"), "4");
}

// Sets the row id of every row of a one-page table to 0 in the file itself, as a damaged
// page can: the table still reads, but no row comes after another.
void GiveEveryRowTheSameId(const std::string& path, const std::string& table) {
    long pageSize = 0, root = 0;
    {
        test::RawDb raw(path);
        // The page size and the table's root page come from SQLite itself; pages are numbered from
        // 1.
        pageSize = std::stol(raw.Scalar("PRAGMA page_size"));
        root = std::stol(raw.Scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'"));
    }
    // Page 1 holds the schema and a 100-byte file header, so the offsets below are valid only for
    // a later page.
    ASSERT_GT(root, 1);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff page = (root - 1) * pageSize;
    auto byteAt = [&](std::streamoff at) {
        f.seekg(page + at);
        return static_cast<unsigned char>(f.get());
    };
    // In the SQLite file format, page type 0x0D is a leaf table page. Requiring it means every row
    // sits on this one page.
    ASSERT_EQ(byteAt(0), 0x0D) << "not a single leaf page";
    // The cell count is a big-endian 2-byte value at offsets 3 and 4 of the page header.
    const int cells = byteAt(3) * 256 + byteAt(4);
    for (int i = 0; i < cells; ++i) {
        // On a leaf page, the cell pointer array starts at offset 8 and holds 2-byte big-endian
        // offsets from the page start.
        const std::streamoff cell = byteAt(8 + 2 * i) * 256 + byteAt(9 + 2 * i);
        // A cell is its payload's length, then the row id, both one byte while small.
        ASSERT_LT(byteAt(cell), 0x80);
        ASSERT_LT(byteAt(cell + 1), 0x80);
        // Both values are one-byte varints, so writing 0 over the row id keeps each cell's length
        // and layout unchanged.
        f.seekp(page + cell + 1);
        f.put('\0');
    }
    ASSERT_TRUE(f.good());
}

TEST_F(ConfigDbTest, ADamagedSensorTableIsReportedAndEndsTheLoad) {
    StartUp();
    AddSensorRows({{int16_t{1}, "A", 1, 1}, {int16_t{2}, "B", 1, 2}, {int16_t{3}, "C", 1, 3}});
    GiveEveryRowTheSameId(ConfigDbPath, kSensorTable);
    const std::string damaged = ErrorText("OnStart3_GetSensorSetup", kErrUnrecognizedFormat,
                                          "Unrecognized database format '" + ConfigDbPath + "'.");
    {
        // The walk itself ends: a damaged table once took the next row to be the same one.
        Database db = DBEngine().Workspaces(0).OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kSensorTable);
        int32_t error = 0;
        // The walk is capped at 10 moves, so a walk that never ends still stops. The loop also
        // stops at the first error or at the end.
        for (int moves = 0; moves < 10 && !rs.Eof() && error == 0; ++moves) {
            try {
                rs.MoveNext();
            } catch (const VbError& e) {
                error = e.Number();
            }
        }
        ASSERT_EQ(error, kErrUnrecognizedFormat);
    }

    ResetRecords();
    OnStart3_GetSensorSetup();
    ASSERT_FALSE(reporter.texts.empty());
    // The load may report more than once, but every report must be this same unrecognized-format
    // text.
    for (const std::string& text : reporter.texts)
        EXPECT_EQ(text, damaged);
    // What the load read before the damage showed stays in memory.
    EXPECT_EQ(MaxSensorNumber, 3);
    EXPECT_EQ(Sensors[1].Name, "A"); // read before the damage showed
}

TEST_F(ConfigDbTest, ATagAbove32767IsReportedAndTheRestIsSaved) {
    StartUp();
    MaxSensorNumber = 1;
    RedimSensors();
    Sensors[1].Name = "Big";
    Sensors[1].Enabled = 1;
    // A value tag of 40000 does not fit the 16-bit column. The save reports one overflow, yet
    // still writes the name, the enabled flag and AvTag[2], while the value tag reloads as 0.
    Sensors[1].ValueTag = 40000;
    Sensors[1].AvTag[2] = 12;
    SaveSensorSetup();
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(reporter.texts[0], "SaveSensorSetup, Line: 0, Error: 6-Overflow");
    ResetRecords();
    OnStart3_GetSensorSetup();
    EXPECT_EQ(Sensors[1].Name, "Big");
    EXPECT_EQ(Sensors[1].ValueTag, 0); // never written
    EXPECT_EQ(Sensors[1].AvTag[2], 12);
}

TEST_F(ConfigDbTest, FieldReaders) {
    // An empty Variant gives "" or 0 from every reader. CheckInteger and CheckLong round half to
    // even (2.5 gives 2, 3.5 gives 4), and CheckSingle also parses text.
    EXPECT_EQ(CheckString(Variant()), "");
    EXPECT_EQ(CheckString(int16_t{7}), "7");
    EXPECT_EQ(CheckSingle(Variant()), 0.0f);
    EXPECT_EQ(CheckSingle(0.1f), 0.1f);
    EXPECT_EQ(CheckSingle("2.5"), 2.5f);
    EXPECT_EQ(CheckInteger(Variant()), 0);
    EXPECT_EQ(CheckInteger(2.5), 2);
    EXPECT_EQ(CheckInteger(3.5f), 4);
    EXPECT_EQ(CheckLong(int16_t{-4}), -4);
    EXPECT_EQ(CheckLong(2.5), 2);
    EXPECT_EQ(CheckDate(Variant()), 0.0);
    EXPECT_EQ(CheckDate(Variant::Date(38051.5)), 38051.5);
    EXPECT_TRUE(reporter.texts.empty());
    // Failed conversions report under the reader's name and give zero.
    EXPECT_EQ(CheckInteger(int32_t{40000}), 0);
    EXPECT_EQ(CheckLong(1e10), 0);
    EXPECT_EQ(CheckSingle("abc"), 0.0f);
    EXPECT_EQ(CheckDate("x"), 0.0);
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{"CheckInteger, Line: 0, Error: 6-Overflow",
                                                        "CheckLong, Line: 0, Error: 6-Overflow",
                                                        "CheckSingle, Line: 0, Error: 13-Type mismatch",
                                                        "CheckDate, Line: 0, Error: 13-Type mismatch"}));
    // An empty string is saved as a single space, which is why saved rows such as Client Name hold
    // " ".
    EXPECT_EQ(CheckStringToSave(""), " ");
    EXPECT_EQ(CheckStringToSave("a"), "a");
}

} // namespace
} // namespace velmora
