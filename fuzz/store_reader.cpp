// A month store file as the program finds it at a shift start: any bytes; the program's own
// encrypted file with bytes changed; or its table with any rows, values and declared types.
// The occurrence's records are restored, stored and restored again: when none of that
// raised an error, the figures come back bit for bit.
#include <filesystem>

#include "db/dao/dao.h"
#include "db/dao/dao_testing.h"
#include "db/dao/kdf.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "fuzz/harness.h"
#include "fuzz/sqlite_writer.h"
#include "fuzz/targets.h"
#include "runtime/oledate.h"

namespace velmora::fuzz {

namespace {

const double kStart = MakeDate(2004, 3, 5, 7, 0, 0);

void Running(int16_t s, double start) {
    Shifts[s].Running = 1;
    Shifts[s].StartTime = start;
    Shifts[s].StopTime = start + 1.0 / 3;
}

// A store file the program wrote (three sensors of shift 1 stored), and the raw key that
// opens it without the slow password derivation. Made once: its salt is then known to the
// program's key cache as well, so every copy of it opens quickly.
struct Template {
    std::string bytes;
    std::string keySql;
    Template() {
        // Every new month file gets the same salt: its key is derived once, not on every input.
        dao_testing::FixedSaltForNewFiles(true);
        ResetRecords();
        MaxSensorNumber = 3;
        RedimSensors();
        Running(1, kStart);
        for (int n = 1; n <= 3; ++n)
            Sensors[n].Max[1] = static_cast<float>(n) + 0.5f;
        GetLastStoreData(1);
        Shift_StoreData();
        const std::string file = GetStoreFile(kStart);
        bytes = ReadFile(file);
        std::filesystem::remove(file);
        const auto key = kdf::Pbkdf2HmacSha1(kStorePassword, bytes.substr(0, 16), 64000, 32);
        keySql = "PRAGMA key = \"x'" + kdf::ToHex(key.data(), key.size()) + "'\"";
        ResetRecords();
    }
};

const std::vector<std::pair<std::string, std::string>>& StoreColumns() {
    static const std::vector<std::pair<std::string, std::string>> cols = {
        {"Shift_No", "SMALLINT"},     {"Start_Time", "DATE_BLOB"},     {"Stop_Time", "DATE_BLOB"},
        {"Sensor_No", "SMALLINT"},    {"Sensor_Name", "TEXT"},         {"Min", "SINGLE_BLOB"},
        {"Min_Time", "DATE_BLOB"},    {"Max", "SINGLE_BLOB"},          {"Max_Time", "DATE_BLOB"},
        {"8_Hr_Av", "SINGLE_BLOB"},   {"Current_Stel", "SINGLE_BLOB"}, {"Stel_1", "SINGLE_BLOB"},
        {"Stel_1_Time", "DATE_BLOB"}, {"Stel_2", "SINGLE_BLOB"},       {"Stel_2_Time", "DATE_BLOB"},
        {"Stel_3", "SINGLE_BLOB"},    {"Stel_3_Time", "DATE_BLOB"},    {"Stel_4", "SINGLE_BLOB"},
        {"Stel_4_Time", "DATE_BLOB"}};
    return cols;
}

// Rewrites the table with fuzzed columns and rows; true when the columns are the program's own.
bool WriteTable(const std::string& file, const Template& t, int16_t shift, Bytes& in) {
    SqliteWriter w(file, t.keySql);
    if (!w.ok()) return false;
    bool own = true;
    std::vector<std::pair<std::string, std::string>> cols;
    if (in.Pick(4) == 0) { // columns missing, or of other types
        for (const auto& [name, type] : StoreColumns())
            if (in.Pick(16) != 0) cols.emplace_back(name, AnyDeclaredType(in, type));
        own = cols == StoreColumns();
    } else {
        cols = StoreColumns();
    }
    if (cols.empty()) return false;
    w.Exec("DROP TABLE Store_Data");
    w.CreateTable("Store_Data", cols);
    const unsigned rows = in.Pick(10);
    for (unsigned r = 0; r < rows && in.Left() > 0; ++r)
        w.Insert("Store_Data", cols.size(), [&](sqlite3_stmt* st, int i) {
            const std::string& name = cols[static_cast<size_t>(i - 1)].first;
            // Mostly rows of the occurrence being restored, so that the query finds them.
            if (name == "Start_Time" && in.Pick(4) != 0)
                sqlite3_bind_double(st, i, kStart + (in.Pick(4) == 0 ? 1e-9 : 0.0));
            else if (name == "Shift_No" && in.Pick(4) != 0)
                sqlite3_bind_int(st, i, shift);
            else if (name == "Sensor_No" && in.Pick(4) != 0)
                sqlite3_bind_int(st, i, static_cast<int>(in.Pick(6)));
            else
                BindAny(st, i, in);
        });
    return own;
}

// The figures of one sensor and shift, bit for bit.
std::string Figures(int n, int16_t s) {
    const SensorRec& r = Sensors[n];
    std::string out;
    auto add = [&](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(r.Min[s]);
    add(r.MinTime[s]);
    add(r.Max[s]);
    add(r.MaxTime[s]);
    add(r.Av8Hr[s]);
    for (int k = 0; k <= 4; ++k) {
        add(r.Stel[s][k]);
        add(r.StelTime[s][k]);
    }
    return out;
}

} // namespace

int StoreReader(const uint8_t* data, size_t size) {
    QuietReporter reporter;
    StillClock clock(kStart + 0.25);
    // What an earlier input left (set-aside files) must not change what this one does.
    for (const auto& e : std::filesystem::directory_iterator(ScratchProgramFolder() + "/Velmora"))
        std::filesystem::remove_all(e.path());
    static const Template t;
    Bytes in(data, size);
    const int16_t shift = static_cast<int16_t>(1 + in.Pick(4));
    const std::string file = GetStoreFile(kStart);
    bool ownTable = false;
    switch (in.Pick(4)) {
    case 0: // any bytes; mostly after the template's salt, as a new salt costs a key derivation
        WriteFile(file, (in.Pick(8) != 0 ? t.bytes.substr(0, 16) : std::string()) + in.Rest());
        break;
    case 1: { // the program's file with some bytes changed, or cut short
        std::string bytes = t.bytes;
        if (in.Bool()) bytes.resize(in.Raw<uint16_t>() % (bytes.size() + 1));
        while (in.Left() >= 3 && !bytes.empty()) {
            const size_t at = in.Raw<uint16_t>() % bytes.size();
            bytes[at] = static_cast<char>(in.Byte());
        }
        WriteFile(file, bytes);
        break;
    }
    default:
        WriteFile(file, t.bytes);
        ownTable = WriteTable(file, t, shift, in);
        break;
    }

    ResetRecords();
    MaxSensorNumber = static_cast<int16_t>(in.Pick(6));
    RedimSensors();
    Running(shift, kStart);
    GetLastStoreData(shift);

    // Store what was restored, then restore it again.
    const int before = reporter.count;
    std::vector<std::string> restored;
    for (int n = 1; n <= MaxSensorNumber; ++n)
        restored.push_back(Figures(n, shift));
    Shift_StoreData();
    for (int n = 1; n <= MaxSensorNumber; ++n)
        Sensors[n] = SensorRec{};
    GetLastStoreData(shift);
    if (ownTable && reporter.count == before)
        for (int n = 1; n <= MaxSensorNumber; ++n)
            VELMORA_FUZZ_CHECK(Figures(n, shift) == restored[static_cast<size_t>(n - 1)],
                               "sensor " + std::to_string(n) + " came back with other figures");
    std::filesystem::remove(file);
    return 0;
}

} // namespace velmora::fuzz
