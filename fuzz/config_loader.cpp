// The configuration file as start-up finds it: either any bytes at all, or the two tables
// with any rows, values and declared types. Start-up checks and loads it; what it loaded is
// then saved and loaded again, and from there on saving and loading change nothing.
#include <filesystem>

#include "db/config_db.h"
#include "db/password_hash_testing.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "fuzz/harness.h"
#include "fuzz/sqlite_writer.h"
#include "fuzz/targets.h"

namespace velmora::fuzz {

namespace {

// Writes the tables; true when every column it wrote has the type the program gives it.
bool WriteTables(const std::string& path, Bytes& in) {
    SqliteWriter w(path, "");
    if (!w.ok()) return false;
    bool own = true;
    auto type = [&](const std::string& usual) {
        std::string t = AnyDeclaredType(in, usual);
        own = own && t == usual;
        return t;
    };
    // General_Information: Item/Value rows, read by position.
    if (!in.Bool()) {
        w.CreateTable("General_Information", {{"Item", type("TEXT")}, {"Value", type("TEXT")}});
        const unsigned rows = in.Pick(40);
        for (unsigned r = 0; r < rows && in.Left() > 0; ++r)
            w.Insert("General_Information", 2, [&](sqlite3_stmt* st, int i) { BindAny(st, i, in); });
    }
    // Sensor: the thirteen fields, some perhaps missing, any types.
    if (!in.Bool()) {
        std::vector<std::pair<std::string, std::string>> cols = {{"Number", "SMALLINT"},
                                                                 {"Name", "TEXT"},
                                                                 {"Enabled", "SMALLINT"},
                                                                 {"Value_Tag", "SMALLINT"},
                                                                 {"Demo_Tag", "SMALLINT"}};
        for (int s = 1; s <= 4; ++s) {
            cols.emplace_back("Shift_" + std::to_string(s) + "_Av_Tag", "SMALLINT");
            cols.emplace_back("Shift_" + std::to_string(s) + "_Stel_Tag", "SMALLINT");
        }
        std::vector<std::pair<std::string, std::string>> kept;
        for (auto& [name, usual] : cols)
            if (in.Pick(16) != 0) kept.emplace_back(name, type(usual));
        if (kept.empty()) return own;
        w.CreateTable("Sensor", kept);
        const unsigned rows = in.Pick(12);
        for (unsigned r = 0; r < rows && in.Left() > 0; ++r)
            w.Insert("Sensor", kept.size(), [&](sqlite3_stmt* st, int i) { BindAny(st, i, in); });
    }
    return own;
}

// Everything the configuration holds, one text per value.
std::vector<std::string> Settings() {
    const GeneralSetupRec& g = GeneralSetup;
    std::vector<std::string> out;
    auto add = [&](const std::string& v) { out.push_back(v); };
    for (const std::string* t :
         {&g.SupportCompany, &g.SupportContact, &g.SupportAddress1, &g.SupportAddress2, &g.SupportAddress3,
          &g.SupportAddress4, &g.SupportPhone, &g.SupportFax, &g.SupportEmail, &g.PasswordLevel1,
          &g.PasswordLevel2, &g.PasswordLevel3, &g.ClientName, &g.Units, &g.ReportPath})
        add(*t);
    for (int16_t v :
         {g.PasswordEnabled, g.PasswordTimeOutEnabled, g.PasswordTimeOutMinutes, g.ScanRate, g.CloseWithScada,
          g.ConfirmToClose, g.FreezeAnimation, g.DecimalPlaces, g.AutoPrint, g.DemoMode})
        add(std::to_string(v));
    for (int s = 1; s <= 4; ++s)
        add(std::to_string(Shifts[s].Start) + "-" + std::to_string(Shifts[s].Stop));
    add("sensors " + std::to_string(MaxSensorNumber));
    for (long n = 1; n <= Sensors.Upper(); ++n) {
        const SensorRec& r = Sensors[n];
        add(r.Name);
        add(std::to_string(r.Enabled) + "," + std::to_string(r.ValueTag) + "," + std::to_string(r.DemoTag));
        for (int s = 1; s <= 4; ++s)
            add(std::to_string(r.AvTag[s]) + "," + std::to_string(r.StelTag[s]));
    }
    return out;
}

void Load() {
    ResetRecords();
    CheckTableGeneralInformation();
    CheckTableShiftSetup();
    OnStart2_GetGenSetup();
    OnStart3_GetSensorSetup();
}

} // namespace

int ConfigLoader(const uint8_t* data, size_t size) {
    QuietReporter reporter;
    // Each save hashes the passwords it finds in clear; at the program's cost that alone
    // would be most of a run.
    password_hash_testing::SetIterations(1000);
    ScratchProgramFolder();
    std::filesystem::remove(ConfigDbPath);
    Bytes in(data, size);
    bool ownTypes = false;
    if (in.Pick(8) == 0)
        WriteFile(ConfigDbPath, in.Rest()); // any bytes in the file's place
    else
        ownTypes = WriteTables(ConfigDbPath, in);

    Load();
    // Columns of other types than the program's convert on every save (a text into a
    // SMALLINT Value column is 13 Type mismatch, and the row keeps its old value), so only
    // the program's own tables must come back unchanged. A site of thousands of sensors
    // takes long to save; the round trip is for the rest.
    if (!ownTypes || MaxSensorNumber > 64) return 0;

    // What was loaded, saved: from here on the file is as the program writes it, and a
    // save of what it loads writes it again as it is.
    SaveGenSetup();
    SaveSensorSetup();
    Load();
    const std::vector<std::string> once = Settings();
    SaveGenSetup();
    SaveSensorSetup();
    Load();
    const std::vector<std::string> twice = Settings();
    for (size_t i = 0; i < std::min(once.size(), twice.size()); ++i)
        VELMORA_FUZZ_CHECK(once[i] == twice[i], "saving and loading again changed value " +
                                                    std::to_string(i) + " from \"" + once[i] + "\" to \"" +
                                                    twice[i] + "\"");
    VELMORA_FUZZ_CHECK(once.size() == twice.size(), "saving and loading again changed the number of sensors");
    return 0;
}

} // namespace velmora::fuzz
