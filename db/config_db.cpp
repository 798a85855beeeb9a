#include "db/config_db.h"

#include "db/table_check.h"

#include <optional>
#include <vector>

#include "engine/convert.h"
#include "engine/errors.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "engine/ui_seam.h"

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

const char* const kSupportItems[9] = {"Support Company",  "Support Contact",  "Support Address1",
                                      "Support Address2", "Support Address3", "Support Address4",
                                      "Support Phone",    "Support Fax",      "Support Email"};

std::string Num(int16_t v) {
    return std::to_string(v);
}

// Item and value of rows 1 to 33 from the current settings. Row 21's item differs
// between a new table ("Decimal PLaces") and a save ("Decimal Places").
std::vector<std::pair<std::string, std::string>> SettingRows(bool forSave) {
    const GeneralSetupRec& g = GeneralSetup;
    std::vector<std::pair<std::string, std::string>> rows;
    const std::string support[9] = {g.SupportCompany,  g.SupportContact,  g.SupportAddress1,
                                    g.SupportAddress2, g.SupportAddress3, g.SupportAddress4,
                                    g.SupportPhone,    g.SupportFax,      g.SupportEmail};
    for (int i = 0; i < 9; ++i)
        rows.emplace_back(kSupportItems[i], support[i]);
    rows.emplace_back("Password Enabled", Num(g.PasswordEnabled));
    rows.emplace_back("Password Level 1", g.PasswordLevel1);
    rows.emplace_back("Password Level 2", g.PasswordLevel2);
    rows.emplace_back("Password Level 3", g.PasswordLevel3);
    rows.emplace_back("Password Time Out Enabled", Num(g.PasswordTimeOutEnabled));
    rows.emplace_back("Password Time Out Minutes", Num(g.PasswordTimeOutMinutes));
    rows.emplace_back("Client Name", g.ClientName);
    rows.emplace_back("Scan Rate", Num(g.ScanRate));
    rows.emplace_back("Close With Scada", Num(g.CloseWithScada));
    rows.emplace_back("Confirm To Close", Num(g.ConfirmToClose));
    rows.emplace_back("Freeze Animation", Num(g.FreezeAnimation));
    rows.emplace_back(forSave ? "Decimal Places" : "Decimal PLaces", Num(g.DecimalPlaces));
    rows.emplace_back("Units", g.Units);
    for (int s = 1; s <= 4; ++s) {
        rows.emplace_back("Shift_" + std::to_string(s) + "_Start", ConvertTimeToText(Shifts[s].Start));
        rows.emplace_back("Shift_" + std::to_string(s) + "_Stop", ConvertTimeToText(Shifts[s].Stop));
    }
    rows.emplace_back("Report Path", g.ReportPath);
    rows.emplace_back("Auto Print", Num(g.AutoPrint));
    rows.emplace_back("DemoMode", Num(g.DemoMode));
    return rows;
}

// The rows of a new table: the defaults, except row 32, which takes the current AutoPrint.
std::vector<std::pair<std::string, std::string>> NewTableRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 9; ++i)
        rows.emplace_back(kSupportItems[i], kSupportDefaults[i]);
    rows.emplace_back("Password Enabled", "0");
    rows.emplace_back("Password Level 1", "gomex1");
    rows.emplace_back("Password Level 2", "gomex2");
    rows.emplace_back("Password Level 3", "gomex3");
    rows.emplace_back("Password Time Out Enabled", "0");
    rows.emplace_back("Password Time Out Minutes", "5");
    rows.emplace_back("Client Name", "XYZ Corporation");
    rows.emplace_back("Scan Rate", "5");
    rows.emplace_back("Close With Scada", "0");
    rows.emplace_back("Confirm To Close", "1");
    rows.emplace_back("Freeze Animation", "0");
    rows.emplace_back("Decimal PLaces", "2");
    rows.emplace_back("Units", "ppb");
    for (int s = 1; s <= 4; ++s) {
        rows.emplace_back("Shift_" + std::to_string(s) + "_Start", "00:00");
        rows.emplace_back("Shift_" + std::to_string(s) + "_Stop", "00:00");
    }
    rows.emplace_back("Report Path", ProgramFolder() + "/Velmora");
    rows.emplace_back("Auto Print", Num(GeneralSetup.AutoPrint));
    return rows;
}

std::vector<FieldDef> SensorFields() {
    std::vector<FieldDef> f = {{"Number", dbInteger},
                               {"Name", dbText},
                               {"Enabled", dbInteger},
                               {"Value_Tag", dbInteger},
                               {"Demo_Tag", dbInteger}};
    for (int s = 1; s <= 4; ++s) {
        f.emplace_back("Shift_" + std::to_string(s) + "_Av_Tag", dbInteger);
        f.emplace_back("Shift_" + std::to_string(s) + "_Stel_Tag", dbInteger);
    }
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Field readers and writer

std::string CheckString(const Variant& value) {
    std::string out;
    Step("CheckString", [&] { out = VariantText(value); });
    return out;
}

namespace {
double NumberOf(const Variant& value) {
    return value.IsText() ? StrictNumber(value.Text()) : value.Number();
}
} // namespace

float CheckSingle(const Variant& value) {
    if (value.IsNull()) return 0;
    float out = 0;
    if (!Step("CheckSingle", [&] { out = CSng(NumberOf(value)); })) return 0;
    return out;
}

int16_t CheckInteger(const Variant& value) {
    if (value.IsNull()) return 0;
    int16_t out = 0;
    if (!Step("CheckInteger", [&] { out = CInt(NumberOf(value)); })) return 0;
    return out;
}

int32_t CheckLong(const Variant& value) {
    if (value.IsNull()) return 0;
    int32_t out = 0;
    if (!Step("CheckLong", [&] { out = CLng(NumberOf(value)); })) return 0;
    return out;
}

double CheckDate(const Variant& value) {
    if (value.IsNull()) return 0;
    double out = 0;
    if (!Step("CheckDate", [&] { out = NumberOf(value); })) return 0;
    return out;
}

std::string CheckStringToSave(const std::string& value) {
    return value.empty() ? " " : value;
}

// ---------------------------------------------------------------------------------------
// Start-up checks

void CheckTableGeneralInformation() {
    const char* const N = "CheckTableGeneralInformation";
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    if (DirFinds(ConfigDbPath)) {
        Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    } else {
        Step(N, [&] { db = ws.CreateDatabase(ConfigDbPath, dbLangGeneral); });
        Step(N, [&] { db.Close(); });
        Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    }
    const bool created = EnsureTable(N, db, kGeneralInformationTable, {{"Item", dbText}, {"Value", dbText}});
    Recordset rs;
    Step(N, [&] { rs = db.OpenRecordset(kGeneralInformationTable); });
    if (created) {
        for (const auto& row : NewTableRows()) {
            Step(N, [&] { rs.AddNew(); });
            Step(N, [&] { rs.Fields("Item") = row.first; });
            Step(N, [&] { rs.Fields("Value") = row.second; });
            Step(N, [&] { rs.Update(); });
        }
    }
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void CheckTableShiftSetup() {
    const char* const N = "CheckTableShiftSetup";
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    EnsureTable(N, db, kSensorTable, SensorFields());
    Recordset rs;
    Step(N, [&] { rs = db.OpenRecordset(kSensorTable); });
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

// ---------------------------------------------------------------------------------------
// Loads

void OnStart2_GetGenSetup() {
    std::optional<BusyPointer> busy;
    busy.emplace();
    try {
        Workspace& ws = DBEngine().Workspaces(0);
        Database db = ws.OpenDatabase(ConfigDbPath);
        Recordset rs = db.OpenRecordset(kGeneralInformationTable);
        if (rs.RecordCount() != 0) rs.MoveFirst();
        // The n-th row's Value is the n-th setting; past the last row a setting reads "".
        auto next = [&]() -> std::string {
            if (rs.Eof()) return "";
            std::string v = CheckString(rs.Fields("Value").Value());
            rs.MoveNext();
            return v;
        };
        auto number = [&]() -> int16_t { return CInt(LeadingNumber(next())); };
        GeneralSetupRec& g = GeneralSetup;
        g.SupportCompany = next();
        g.SupportContact = next();
        g.SupportAddress1 = next();
        g.SupportAddress2 = next();
        g.SupportAddress3 = next();
        g.SupportAddress4 = next();
        g.SupportPhone = next();
        g.SupportFax = next();
        g.SupportEmail = next();
        g.PasswordEnabled = CInt(StrictNumber(next()));
        g.PasswordLevel1 = next();
        g.PasswordLevel2 = next();
        g.PasswordLevel3 = next();
        g.PasswordTimeOutEnabled = number();
        g.PasswordTimeOutMinutes = number();
        g.ClientName = next();
        g.ScanRate = number();
        g.CloseWithScada = number();
        g.ConfirmToClose = number();
        g.FreezeAnimation = number();
        g.DecimalPlaces = number();
        SetPlaces();
        g.Units = next();
        for (int s = 1; s <= 4; ++s) {
            Shifts[s].Start = ConvertTextToTime(next());
            Shifts[s].Stop = ConvertTextToTime(next());
        }
        g.ReportPath = next();
        g.AutoPrint = number();
        g.DemoMode = number();
        rs.Close();
        db.Close();
        ws.Close();
    } catch (...) {
        const VbError err = CurrentError();
        busy.reset();
        Ui().MessageBox(std::string("Error Opening General Setup Data!") + kCrLf + kCrLf + "Exiting Program",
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
    Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    Step(N, [&] {
        rs = db.OpenRecordset(std::string("SELECT Max([Number]) AS [Max_Number] FROM ") + kSensorTable,
                              dbOpenDynaset);
    });
    Step(N, [&] { MaxSensorNumber = CheckInteger(rs.Fields("Max_Number").Value()); });
    Step(N, [&] { RedimSensors(); });
    Step(N, [&] { rs = db.OpenRecordset(kSensorTable); });
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    for (;;) {
        bool atEnd = true;
        if (!Step(N, [&] { atEnd = rs.Eof(); }) || atEnd) break;
        int16_t n = 0;
        Step(N, [&] { n = CheckInteger(rs.Fields("Number").Value()); });
        Step(N, [&] {
            std::string v = CheckString(rs.Fields("Name").Value());
            Sensors[n].Name = std::move(v);
        });
        Step(N, [&] {
            const int16_t v = CheckInteger(rs.Fields("Enabled").Value());
            Sensors[n].Enabled = v;
        });
        Step(N, [&] {
            const int32_t v = CheckLong(rs.Fields("Value_Tag").Value());
            Sensors[n].ValueTag = v;
        });
        Step(N, [&] {
            const int32_t v = CheckLong(rs.Fields("Demo_Tag").Value());
            Sensors[n].DemoTag = v;
        });
        for (int s = 1; s <= 4; ++s) {
            const std::string prefix = "Shift_" + std::to_string(s);
            Step(N, [&] {
                const int32_t v = CheckLong(rs.Fields(prefix + "_Av_Tag").Value());
                Sensors[n].AvTag[s] = v;
            });
            Step(N, [&] {
                const int32_t v = CheckLong(rs.Fields(prefix + "_Stel_Tag").Value());
                Sensors[n].StelTag[s] = v;
            });
        }
        if (!Step(N, [&] { rs.MoveNext(); })) break;
    }
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

// ---------------------------------------------------------------------------------------
// Saves

void SaveGenSetup() {
    const char* const N = "SaveGenSetup";
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    bool hasRows = false;
    Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    Step(N, [&] { rs = db.OpenRecordset(kGeneralInformationTable); });
    Step(N, [&] { hasRows = rs.RecordCount() != 0; });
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
    const auto rows = SettingRows(true);
    for (size_t i = 0; i < 30; ++i)
        writeRow(rows[i].first, rows[i].second);
    DeleteRemaining(N, rs);
    for (size_t i = 30; i < rows.size(); ++i)
        writeRow(rows[i].first, rows[i].second);
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

void SaveSensorSetup() {
    const char* const N = "SaveSensorSetup";
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); });
    Step(N, [&] { rs = db.OpenRecordset(kSensorTable); });
    Step(N, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    const int16_t last = MaxSensorNumber;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        EditOrAddNew(N, rs);
        Step(N, [&] { rs.Fields("Number") = n; });
        Step(N, [&] { rs.Fields("Enabled") = Sensors[n].Enabled; });
        Step(N, [&] { rs.Fields("Name") = CheckStringToSave(Sensors[n].Name); });
        Step(N, [&] { rs.Fields("Value_Tag") = Sensors[n].ValueTag; });
        Step(N, [&] { rs.Fields("Demo_Tag") = Sensors[n].DemoTag; });
        for (int s = 1; s <= 4; ++s) {
            const std::string prefix = "Shift_" + std::to_string(s);
            Step(N, [&] { rs.Fields(prefix + "_Av_Tag") = Sensors[n].AvTag[s]; });
            Step(N, [&] { rs.Fields(prefix + "_Stel_Tag") = Sensors[n].StelTag[s]; });
        }
        UpdateAndMoveOn(N, rs);
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(N, rs);
    Step(N, [&] { rs.Close(); });
    Step(N, [&] { db.Close(); });
    ws.Close();
}

} // namespace velmora
