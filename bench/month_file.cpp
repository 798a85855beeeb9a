/*
 * Builds the benchmarks' program folder and a month store file filled straight through SQLCipher.
 * NewBenchProgramFolder comes first, pointing the program's paths at a fresh temporary folder and
 * resetting the records; MakeStoreMonth then has the program create the month's file and table and
 * fills it with FillStoreMonth; RemoveBenchProgramFolder points the program back and deletes the
 * folder.
 */
#include "bench/month_file.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "db/store.h"
#include "db/store_file.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/oledate.h"

namespace velmora::bench {

void CheckSql(int rc, sqlite3* db, const char* what) {
    // DONE and ROW count as success, so step results pass through the same check.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

double MonthShiftStart(int year, int month, int day, int s) {
    // Dates are in days, so each shift adds a quarter: shift 3 on the 5th starts at noon of the
    // 5th.
    return MakeDate(year, month, day) + (s - 1) * 0.25;
}

void FillStoreMonth(const std::string& file, int year, int month, int days, int sensors) {
    sqlite3* db = nullptr;
    CheckSql(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    CheckSql(sqlite3_exec(db, (std::string("PRAGMA key = '") + kStorePassword + "'").c_str(), nullptr,
                          nullptr, nullptr),
             db, "key");
    // One transaction for every row: a 31-day month of 1024 sensors is 126,976 inserts and a
    // single commit.
    CheckSql(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* st = nullptr;
    CheckSql(
        sqlite3_prepare_v2(db,
                           "INSERT INTO Store_Data VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                           "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
                           -1, &st, nullptr),
        db, "prepare");
    for (int day = 1; day <= days; ++day)
        for (int s = 1; s <= 4; ++s)
            for (int n = 1; n <= sensors; ++n) {
                const double start = MonthShiftStart(year, month, day, s);
                sqlite3_bind_int(st, 1, s);
                sqlite3_bind_double(st, 2, start);
                sqlite3_bind_double(st, 3, start + 0.25);
                sqlite3_bind_int(st, 4, n);
                const std::string name = "Sensor " + std::to_string(n);
                // SQLITE_TRANSIENT makes SQLite copy the text, since the local name string is gone
                // before the next step.
                sqlite3_bind_text(st, 5, name.c_str(), -1, SQLITE_TRANSIENT);
                for (int f = 6; f <= 19; ++f) {
                    // The six time columns sit 0.1 days (2.4 hours) into the shift; the others get
                    // 0.5n + f, so sensor 2's column 6 holds 7.0.
                    const bool isTime = f == 7 || f == 9 || f == 13 || f == 15 || f == 17 || f == 19;
                    sqlite3_bind_double(st, f, isTime ? start + 0.1 : 0.5 * n + f);
                }
                CheckSql(sqlite3_step(st), db, "insert");
                // Reset lets the prepared insert run again; the old bindings stay until the next
                // row overwrites every one of them.
                sqlite3_reset(st);
            }
    sqlite3_finalize(st);
    CheckSql(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close_v2(db);
}

std::string NewBenchProgramFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it is given the string's own writable buffer.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    std::filesystem::create_directory(pattern + "/Velmora");
    SetProgramFolder(pattern);
    SetProgramPaths();
    ResetRecords();
    return pattern;
}

void RemoveBenchProgramFolder(const std::string& folder) {
    SetProgramFolder("");
    SetProgramPaths();
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing.
    std::filesystem::remove_all(folder, ec);
}

std::string MakeStoreMonth(int year, int month, int days, int sensors) {
    // Shift 1's start is set to the month's first shift first, so the table check and the file
    // name both refer to this month.
    Shifts[1].StartTime = MonthShiftStart(year, month, 1, 1);
    CheckTableStoreData(1);
    const std::string file = GetStoreFile(Shifts[1].StartTime);
    FillStoreMonth(file, year, month, days, sensors);
    return file;
}

} // namespace velmora::bench
