#include "db/config_db.h"

#include "db/dao/table_check.h"
#include "db/fields.h"
#include "db/limits_db.h"
#include "db/password_hash.h"
#include "db/record_fields.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "engine/ui_seam.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

// The settings support rows of a new configuration.
const char* const kSupportDefaults[9] = {
    "Velmoraii Support",                  // company
    "Technical Support Desk",             // contact
    "Unit 7, Ridgeway Industrial Estate", // address 1
    "Harbour Road",                       // address 2
    "Port Talmey PT4 2QX",                // address 3
    "United Kingdom",                     // address 4: the country
    "+44 1632 960 410",                   // phone
    "+44 1632 960 411",                   // fax
    "support@velmoraii.example",          // e-mail
};

// One row of General_Information: its Item, its value in a new table, and the setting
// it holds. The setting's kind decides how the value is written as text and read back.
struct SettingRow {
    enum class Kind {
        Text,   // as read
        Strict, // the whole text must be a number
        Number, // the leading number of the text, 0 when there is none
        Time,   // "hh:mm"
        Whole,  // a whole number from `minimum` to `maximum`, the text nothing else
    };
    std::string item;                   // as every save writes it
    std::string newItem;                // as a new table has it
    std::optional<std::string> initial; // the value in a new table; none: no row until the first save
    Kind kind;
    std::string* text = nullptr; // Text
    int16_t* number = nullptr;   // Strict, Number
    double* time = nullptr;      // Time
    void (*then)() = nullptr;    // run once the setting is loaded
    int16_t minimum = INT16_MIN; // Number: a smaller value is reported and not used
    int32_t maximum = INT16_MAX; // Whole: a larger value is reported and not used
    int32_t* whole = nullptr;    // Whole
    // A row appended after files were written: what a file without the row reads, said
    // nothing about. A new table has no such row either until its first save, so that the
    // rows before it keep their places.
    std::optional<std::string> whenMissing = std::nullopt;
    bool password = false;       // Text kept as a salted hash (db/password_hash.h)

    SettingRow AtLeast(int16_t least) && {
        minimum = least;
        return std::move(*this);
    }

    SettingRow Password() && {
        password = true;
        return std::move(*this);
    }

    SettingRow CreatedAs(std::string created) && {
        newItem = std::move(created);
        return std::move(*this);
    }
    SettingRow Then(void (*f)()) && {
        then = f;
        return std::move(*this);
    }

    // The value a save writes.
    std::string Saved() const {
        switch (kind) {
        case Kind::Text:
            return *text;
        case Kind::Strict:
        case Kind::Number:
            return std::to_string(*number);
        case Kind::Time:
            return ConvertTimeToText(*time);
        case Kind::Whole:
            return std::to_string(*whole);
        }
        return "";
    }

    // Takes the value read (a failed conversion raises).
    void Load(const std::string& value) const {
        switch (kind) {
        case Kind::Text:
            *text = value;
            break;
        case Kind::Strict:
            *number = CInt(StrictNumber(value));
            break;
        case Kind::Number:
            *number = CInt(LeadingNumber(value));
            break;
        case Kind::Time:
            *time = ConvertTextToTime(value);
            break;
        case Kind::Whole: {
            const double x = StrictNumber(value);
            if (!(x >= minimum && x <= maximum) || x != std::floor(x)) throw VbError(kErrInvalidCall);
            *whole = static_cast<int32_t>(x);
            break;
        }
        }
        if (then) then();
    }
};

SettingRow Text(const char* item, std::string& field, std::optional<std::string> initial) {
    return {item, item, std::move(initial), SettingRow::Kind::Text, &field};
}
SettingRow Number(const char* item, int16_t& field, std::optional<std::string> initial,
                  SettingRow::Kind kind = SettingRow::Kind::Number) {
    SettingRow row{item, item, std::move(initial), kind};
    row.number = &field;
    return row;
}
// A setting added after files were written, appended after every older row.
SettingRow Whole(const char* item, int32_t& field, int16_t least, int32_t most, int32_t missing) {
    SettingRow row{item, item, std::nullopt, SettingRow::Kind::Whole};
    row.whole = &field;
    row.minimum = least;
    row.maximum = most;
    row.whenMissing = std::to_string(missing);
    return row;
}
SettingRow Time(std::string item, double& field) {
    SettingRow row{item, item, "00:00", SettingRow::Kind::Time};
    row.time = &field;
    return row;
}

// The rows of General_Information in their order; the load reads them by position.
std::vector<SettingRow> SettingRows() {
    GeneralSetupRec& g = GeneralSetup;
    std::vector<SettingRow> rows = {
        Text("Support Company", g.SupportCompany, kSupportDefaults[0]),
        Text("Support Contact", g.SupportContact, kSupportDefaults[1]),
        Text("Support Address1", g.SupportAddress1, kSupportDefaults[2]),
        Text("Support Address2", g.SupportAddress2, kSupportDefaults[3]),
        Text("Support Address3", g.SupportAddress3, kSupportDefaults[4]),
        Text("Support Address4", g.SupportAddress4, kSupportDefaults[5]),
        Text("Support Phone", g.SupportPhone, kSupportDefaults[6]),
        Text("Support Fax", g.SupportFax, kSupportDefaults[7]),
        Text("Support Email", g.SupportEmail, kSupportDefaults[8]),
        Number("Password Enabled", g.PasswordEnabled, "0", SettingRow::Kind::Strict),
        Text("Password Level 1", g.PasswordLevel1, "gomex1").Password(),
        Text("Password Level 2", g.PasswordLevel2, "gomex2").Password(),
        Text("Password Level 3", g.PasswordLevel3, "gomex3").Password(),
        Number("Password Time Out Enabled", g.PasswordTimeOutEnabled, "0"),
        Number("Password Time Out Minutes", g.PasswordTimeOutMinutes, "5"),
        Text("Client Name", g.ClientName, "XYZ Corporation"),
        // A negative rate would stop scanning as 0 does, unasked: 0 is the only way to stop it.
        Number("Scan Rate", g.ScanRate, "5").AtLeast(0),
        Number("Close With Scada", g.CloseWithScada, "0"),
        Number("Confirm To Close", g.ConfirmToClose, "1"),
        Number("Freeze Animation", g.FreezeAnimation, "0"),
        // A new table has this Item with a capital L; the load goes by position, so both work.
        Number("Decimal Places", g.DecimalPlaces, "2").CreatedAs("Decimal PLaces").Then(SetPlaces),
        Text("Units", g.Units, "ppb"),
    };
    for (int s = 1; s <= 4; ++s) {
        rows.push_back(Time("Shift_" + std::to_string(s) + "_Start", Shifts[s].Start));
        rows.push_back(Time("Shift_" + std::to_string(s) + "_Stop", Shifts[s].Stop));
    }
    rows.push_back(Text("Report Path", g.ReportPath, ProgramFolder() + "/Velmora"));
    // At start-up, when a new table is made, AutoPrint still holds 0.
    rows.push_back(Number("Auto Print", g.AutoPrint, std::to_string(g.AutoPrint)));
    rows.push_back(Number("DemoMode", g.DemoMode, std::nullopt));
    rows.push_back(Whole("Maximum Shelving Hours", MaxShelveHoursSetting, 1, kMaxShelveHoursBound,
                         kDefaultMaxShelveHours));
    return rows;
}

using SensorField = RecordField<int16_t>;

constexpr const char* kNumberColumn = "Number";

template <int s> int32_t& AvTag(const int16_t& n) {
    return Sensors[n].AvTag[s];
}
template <int s> int32_t& StelTag(const int16_t& n) {
    return Sensors[n].StelTag[s];
}

// The columns of Sensor in their order; row n holds Sensors[n], its Number the key.
const std::vector<SensorField>& SensorFields() {
    static const std::vector<SensorField> fields = {
        {kNumberColumn, dbInteger, SensorField::Key([](const int16_t& n) { return Variant(n); })},
        {"Name", dbText, [](const int16_t& n) -> std::string& { return Sensors[n].Name; }},
        {"Enabled", dbInteger, [](const int16_t& n) -> int16_t& { return Sensors[n].Enabled; }},
        {"Value_Tag", dbInteger, [](const int16_t& n) -> int32_t& { return Sensors[n].ValueTag; }},
        {"Demo_Tag", dbInteger, [](const int16_t& n) -> int32_t& { return Sensors[n].DemoTag; }},
        {"Shift_1_Av_Tag", dbInteger, &AvTag<1>},
        {"Shift_1_Stel_Tag", dbInteger, &StelTag<1>},
        {"Shift_2_Av_Tag", dbInteger, &AvTag<2>},
        {"Shift_2_Stel_Tag", dbInteger, &StelTag<2>},
        {"Shift_3_Av_Tag", dbInteger, &AvTag<3>},
        {"Shift_3_Stel_Tag", dbInteger, &StelTag<3>},
        {"Shift_4_Av_Tag", dbInteger, &AvTag<4>},
        {"Shift_4_Stel_Tag", dbInteger, &StelTag<4>},
    };
    return fields;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Start-up checks

void CheckTableGeneralInformation() {
    const char* const N = "CheckTableGeneralInformation";
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    // Every step below needs the file open: once the open has failed (and said why), the
    // rest is skipped instead of each reporting that its object is not set.
    if (DirFinds(ConfigDbPath)) {
        Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    } else if (Step(N, [&] { db = ws.CreateDatabase(ConfigDbPath, dbLangGeneral); })) {
        Step(N, [&] { db.Close(); });
        Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    }
    if (!db) return;
    const bool created = EnsureTable(N, db, kGeneralInformationTable, {{"Item", dbText}, {"Value", dbText}});
    Recordset rs;
    if (Step(N, [&] { rs = db.OpenRecordset(kGeneralInformationTable); })) {
        if (created) {
            for (const SettingRow& row : SettingRows()) {
                if (!row.initial) continue;
                Step(N, [&] { rs.AddNew(); });
                Step(N, [&] { rs.Fields("Item") = row.newItem; });
                Step(N, [&] { rs.Fields("Value") = row.password ? HashPassword(*row.initial) : *row.initial; });
                Step(N, [&] { rs.Update(); });
            }
        }
        Step(N, [&] { rs.Close(); });
    }
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void CheckTableShiftSetup() {
    const char* const N = "CheckTableShiftSetup";
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return;
    EnsureTable(N, db, kSensorTable, FieldDefsOf(SensorFields()));
    Recordset rs;
    if (Step(N, [&] { rs = db.OpenRecordset(kSensorTable); })) Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

// ---------------------------------------------------------------------------------------
// Loads

namespace {

// Takes one setting's value. A number setting whose value is out of range (a scan rate of
// -5 or 99999) is named in the status log with its row and value, and the value of a new
// configuration is used instead, so one bad row neither ends the program nor leaves it
// silently not scanning. Any other failure raises, as before.
void LoadSetting(const SettingRow& row, size_t place, const std::string& value) {
    if (row.kind == SettingRow::Kind::Whole) {
        try {
            row.Load(value);
        } catch (...) {
            const VbError e = CurrentError();
            *row.whole = CLng(LeadingNumber(row.whenMissing.value_or("0")));
            Reporter().Report(ErrorText("OnStart2_GetGenSetup", e.Number(),
                                        std::string(kGeneralInformationTable) + " row " + std::to_string(place) +
                                            ", " + row.item + ": \"" + value + "\" is not a whole number from " +
                                            std::to_string(row.minimum) + " to " + std::to_string(row.maximum) +
                                            "; " + std::to_string(*row.whole) + " used"));
        }
        return;
    }
    if (row.kind != SettingRow::Kind::Number) {
        row.Load(value);
        return;
    }
    try {
        if (CInt(LeadingNumber(value)) < row.minimum) throw VbError(kErrInvalidCall);
        row.Load(value);
    } catch (...) {
        const VbError e = CurrentError();
        const int16_t fallback = row.initial ? CInt(LeadingNumber(*row.initial)) : int16_t{0};
        *row.number = fallback;
        if (row.then) row.then();
        Reporter().Report(ErrorText("OnStart2_GetGenSetup", e.Number(),
                                    std::string(kGeneralInformationTable) + " row " + std::to_string(place) +
                                        ", " + row.item + ": \"" + value + "\" is out of range (" +
                                        std::to_string(row.minimum) + " to 32767); " +
                                        std::to_string(fallback) + " used"));
    }
}

// A password record that is damaged, or of a method this program does not know, matches
// nothing: the level is then reached only through a higher one or the service code until
// the password is set again. Said once, at start-up, instead of silently at each entry.
void ReportUnreadablePassword(const SettingRow& row, size_t place) {
    if (KindOfStoredPassword(*row.text) != StoredPasswordKind::Unreadable) return;
    Reporter().Report(ErrorText("OnStart2_GetGenSetup", kErrInvalidCall,
                                std::string(kGeneralInformationTable) + " row " + std::to_string(place) + ", " +
                                    row.item + ": the stored password is unreadable and matches nothing; set it "
                                               "again in the password setup"));
}

// Why the configuration could not be opened, as one line for the box: the file's own
// error, or the program folder's when nothing can be made there (neither a missing file
// nor the journal an open for writing needs), which is then the real cause.
std::string ConfigFailureCause(const VbError& err) {
    const std::string file = ConfigDbPath + ": " + std::to_string(err.Number()) + "-" + err.Description();
    const std::filesystem::path folder = std::filesystem::path(ConfigDbPath).parent_path();
    const std::filesystem::path probe = folder / ".VelmoraII.mdb-write-test";
    std::error_code ec;
    if (std::filesystem::create_directory(probe, ec)) {
        std::filesystem::remove(probe, ec);
        return file;
    }
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system)
        return folder.string() + ": " + std::to_string(kErrPermissionDenied) + "-" +
               VbError(kErrPermissionDenied).Description();
    return file;
}
} // namespace

void OnStart2_GetGenSetup() {
    std::optional<BusyPointer> busy;
    busy.emplace();
    try {
        Workspace& ws = DBEngine().Workspaces(0);
        Database db = ws.OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kGeneralInformationTable);
        if (rs.RecordCount() != 0) rs.MoveFirst();
        // The n-th row's Value is the n-th setting; past the last row a setting reads "",
        // or its value for files from before the row, if it has one.
        auto next = [&]() -> std::optional<std::string> {
            if (rs.Eof()) return std::nullopt;
            std::string v = CheckString(rs.Fields("Value").Value());
            rs.MoveNext();
            return v;
        };
        const std::vector<SettingRow> rows = SettingRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::optional<std::string> value = next();
            LoadSetting(rows[i], i + 1, value.value_or(rows[i].whenMissing.value_or("")));
            if (rows[i].password) ReportUnreadablePassword(rows[i], i + 1);
        }
        rs.Close();
        db.Close();
        ws.Close();
    } catch (...) {
        const VbError err = CurrentError();
        busy.reset();
        StartupFailed = true;
        // The file and the cause in the box itself: the status log may be what cannot be
        // written (a read-only program folder), and standard error reaches nobody.
        Ui().MessageBox(std::string("Error Opening General Setup Data!") + kCrLf + ConfigFailureCause(err) +
                            kCrLf + kCrLf + "Exiting Program",
                        kProgramTitle, MsgButtons::OK, MsgIcon::None);
        ReportError("OnStart2_GetGenSetup", err);
        Ui().RequestClose();
    }
}

void OnStart3_GetSensorSetup() {
    const char* const N = "OnStart3_GetSensorSetup";
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    // A step that needs the file or a record set runs only once that has opened.
    const bool open = Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    // Only rows that can be a sensor count: one row numbered 40000 or -3 must not size
    // the records beyond what a number can hold, or leave every other sensor unloaded.
    if (open && Step(N, [&] {
            rs = db.OpenRecordset(std::string("SELECT Max([Number]) AS [Max_Number] FROM ") + kSensorTable +
                                      " WHERE [Number] BETWEEN 1 AND 32767",
                                  dbOpenDynaset);
        }))
        Step(N, [&] { MaxSensorNumber = CheckInteger(rs.Fields("Max_Number").Value()); });
    Step(N, [&] { RedimSensors(); });
    if (!open) return;
    if (!Step(N, [&] { rs = db.OpenRecordset(kSensorTable); })) {
        Step(N, [&] { db.Close(); });
        return;
    }
    // The count came from these very rows: one past it is as wrong as one numbered 0.
    const std::vector<bool> read = ReadNumberedRecords(N, rs, SensorFields(), kSensorTable, kNumberColumn,
                                                       MaxSensorNumber, RowsPastLast::Reported);
    Step(N, [&] {
        for (int16_t n = 1; n <= MaxSensorNumber && static_cast<size_t>(n) < read.size(); ++n)
            Sensors[n].Unconfigured = !read[static_cast<size_t>(n)];
    });
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

// ---------------------------------------------------------------------------------------
// Saves

namespace {

// The setup tab a General_Information row is edited on (by its place).
std::string TabOfSetting(size_t place) {
    if (place < 9) return "Support Info";
    if (place < 15) return "Password Setup";
    if (place >= 22 && place < 30) return "Shift Setup";
    return "General";
}

// One audit entry per value the save changed. A password is never recorded, in clear or
// hashed: only that it changed. A password of an older file that the save merely stored
// hashed is the same password and no change.
void NoteSettingChanges(const std::vector<SettingRow>& rows, const std::vector<std::optional<std::string>>& before,
                        const std::vector<std::string>& values) {
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        const std::optional<std::string> old = i < before.size() ? before[i] : std::nullopt;
        const std::string written = CheckStringToSave(values[i]); // as the file holds it
        if (old && *old == written) continue;
        // A row the file did not have yet loaded as empty or 0: saved as that, nothing changed.
        if (!old && (written == " " || (rows[i].kind != SettingRow::Kind::Text && written == "0"))) continue;
        if (!old && rows[i].whenMissing == written) continue;
        const std::string subject = TabOfSetting(i) + ": " + rows[i].item;
        if (rows[i].password) {
            if (old && KindOfStoredPassword(*old) == StoredPasswordKind::Plain && PasswordMatches(values[i], *old))
                continue;
            NoteAudit("Password changed", subject);
            continue;
        }
        NoteAudit("Setup changed", subject, old.value_or(""), written);
    }
}

} // namespace

void SaveGenSetup() {
    const char* const N = "SaveGenSetup";
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    bool hasRows = false;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return;
    if (!Step(N, [&] { rs = db.OpenRecordset(kGeneralInformationTable); })) {
        Step(N, [&] { db.Close(); });
        return;
    }
    Step(N, [&] { hasRows = rs.RecordCount() != 0; });
    // What the file holds before the save, by position as the load reads it: the audit
    // trail's old values.
    std::vector<std::optional<std::string>> before;
    Step(N, [&] {
        if (!hasRows) return;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            before.push_back(CheckString(rs.Fields("Value").Value()));
    });
    Step(N, [&] {
        if (hasRows) rs.MoveFirst();
    });
    // Overwrites the current row, or adds one past the end; then moves on.
    auto writeRow = [&](const std::string& item, const std::string& value) {
        bool atEnd = true;
        Step(N, [&] { atEnd = rs.Eof(); });
        Step(N, [&] {
            if (hasRows && !atEnd)
                rs.Edit();
            else
                rs.AddNew();
        });
        Step(N, [&] { rs.Fields("Item") = CheckStringToSave(item); });
        Step(N, [&] { rs.Fields("Value") = CheckStringToSave(value); });
        UpdateAndMoveOn(N, rs);
    };
    // The values are all taken before the first row is written. A password still in clear
    // (an older file's, or a default) is stored hashed from this save on, here as in the file.
    const std::vector<SettingRow> rows = SettingRows();
    for (const SettingRow& row : rows)
        if (row.password) Step(N, [&] { *row.text = StoredFormOfPassword(*row.text); });
    std::vector<std::string> values;
    for (const SettingRow& row : rows)
        values.push_back(row.Saved());
    for (size_t i = 0; i < 30; ++i)
        writeRow(rows[i].item, values[i]);
    DeleteRemaining(N, rs);
    for (size_t i = 30; i < rows.size(); ++i)
        writeRow(rows[i].item, values[i]);
    Step(N, [&] { rs.Close(); });
    if (Step(N, [&] { db.Close(); })) Step(N, [&] { NoteSettingChanges(rows, before, values); });
    ws.Close();
}

void SaveSensorSetup() {
    BusyPointer busy;
    // The limits' rows follow the sensors: a sensor deleted and added again starts without
    // the limits of the one it replaces.
    // A gap in the numbering stays a gap: writing it would make it a sensor with records.
    static const NumberedAudit audit{"Sensor Setup", "Setup changed", "Sensor added", "Sensor deleted"};
    if (SaveNumberedRecords("SaveSensorSetup", kSensorTable, SensorFields(), MaxSensorNumber, [](Database&) {},
                            IsConfiguredSensor, &audit))
        SaveSensorLimits();
}

} // namespace velmora
