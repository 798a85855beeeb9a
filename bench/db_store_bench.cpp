// The per-minute store and the shift-start restore on a month-end file that already
// holds the whole month (31 days x 4 shifts x 1024 sensors), against the floor: the same
// 4096 records written by one prepared statement in one transaction on a connection that
// is already open and keyed.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/month_file.h"
#include "db/dao/dao.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/oledate.h"

namespace velmora {
namespace {

constexpr int16_t kSensors = 1024;
constexpr int kDays = 31;

double ShiftStart(int day, int s) {
    return bench::MonthShiftStart(2004, 1, day, s);
}

using bench::CheckSql;

// The month file and the records of the running shifts, made once per run.
class MonthEndFile {
  public:
    MonthEndFile() {
        folder_ = bench::NewBenchProgramFolder("velmora_bench");
        MaxSensorNumber = kSensors;
        RedimSensors();
        for (int n = 1; n <= kSensors; ++n)
            Sensors[n].Name = "Sensor " + std::to_string(n);
        file_ = bench::MakeStoreMonth(2004, 1, kDays, kSensors);
        for (int16_t s = 1; s <= 4; ++s) {
            Shifts[s].Running = 1;
            Shifts[s].StartTime = ShiftStart(kDays, s);
            Shifts[s].StopTime = ShiftStart(kDays, s) + 0.25;
        }
        // The first store of the run pays for the key and for the index on a file that
        // has none yet; the figures are about every later minute.
        Shift_StoreData();
    }
    ~MonthEndFile() { bench::RemoveBenchProgramFolder(folder_); }
    const std::string& file() const { return file_; }

  private:
    std::string folder_;
    std::string file_;
};

MonthEndFile& Month() {
    static MonthEndFile month;
    return month;
}

// A minute's worth of change: the averages and the current STEL move, a new highest STEL.
void AdvanceMinute(int minute) {
    const float step = static_cast<float>(minute) * 0.001f;
    for (int16_t s = 1; s <= 4; ++s)
        for (int n = 1; n <= kSensors; ++n) {
            SensorRec& r = Sensors[n];
            r.Av8Hr[s] = 1.0f + step + static_cast<float>(n);
            r.Stel[s][0] = 2.0f + step;
            r.Stel[s][1] = 3.0f + step;
            r.StelTime[s][1] = ShiftStart(kDays, s) + minute / 1440.0;
        }
}

void BM_StoreData(benchmark::State& state) {
    Month();
    int minute = 0;
    for (auto _ : state) {
        AdvanceMinute(++minute);
        Shift_StoreData();
    }
    state.counters["records"] = 4.0 * kSensors;
}
BENCHMARK(BM_StoreData)->Arg(kSensors)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RestoreData(benchmark::State& state) {
    Month();
    for (auto _ : state) {
        for (int16_t s = 1; s <= 4; ++s)
            GetLastStoreData(s);
    }
    benchmark::DoNotOptimize(Sensors[kSensors].Av8Hr[4]);
    state.counters["shifts"] = 4;
}
BENCHMARK(BM_RestoreData)->Arg(kSensors)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One open and close of the month file through the seam, the key already derived.
void BM_StoreOpen(benchmark::State& state) {
    const std::string file = Month().file();
    for (auto _ : state) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        db.Close();
    }
}
BENCHMARK(BM_StoreOpen)->Arg(kSensors)->Unit(benchmark::kMillisecond);

// The floor: the running occurrences' 4096 records rewritten whole by one prepared
// UPDATE in one transaction, on a connection opened and keyed before timing starts.
void BM_StoreFloor(benchmark::State& state) {
    const std::string file = Month().file();
    sqlite3* db = nullptr;
    CheckSql(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    CheckSql(sqlite3_exec(db, (std::string("PRAGMA key = '") + kStorePassword + "'").c_str(), nullptr,
                          nullptr, nullptr),
             db, "key");
    std::vector<sqlite3_int64> rowids;
    {
        sqlite3_stmt* q = nullptr;
        CheckSql(sqlite3_prepare_v2(db, "SELECT rowid FROM Store_Data WHERE Start_Time >= ?1 ORDER BY rowid",
                                    -1, &q, nullptr),
                 db, "prepare");
        sqlite3_bind_double(q, 1, ShiftStart(kDays, 1) - 1e-6);
        while (sqlite3_step(q) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(q, 0));
        sqlite3_finalize(q);
    }
    if (rowids.size() != 4u * kSensors) state.SkipWithError("the running occurrences are not whole");
    sqlite3_stmt* st = nullptr;
    CheckSql(sqlite3_prepare_v2(
                 db,
                 "UPDATE Store_Data SET Shift_No = ?1, Start_Time = ?2, Stop_Time = ?3, Sensor_No = ?4, "
                 "Sensor_Name = ?5, Min = ?6, Min_Time = ?7, Max = ?8, Max_Time = ?9, \"8_Hr_Av\" = ?10, "
                 "Current_Stel = ?11, Stel_1 = ?12, Stel_1_Time = ?13, Stel_2 = ?14, Stel_2_Time = ?15, "
                 "Stel_3 = ?16, Stel_3_Time = ?17, Stel_4 = ?18, Stel_4_Time = ?19 WHERE rowid = ?20",
                 -1, &st, nullptr),
             db, "prepare");
    int minute = 0;
    for (auto _ : state) {
        ++minute;
        CheckSql(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        size_t i = 0;
        for (int16_t s = 1; s <= 4; ++s)
            for (int n = 1; n <= kSensors; ++n, ++i) {
                const double start = ShiftStart(kDays, s);
                sqlite3_bind_int(st, 1, s);
                sqlite3_bind_double(st, 2, start);
                sqlite3_bind_double(st, 3, start + 0.25);
                sqlite3_bind_int(st, 4, n);
                const std::string& name = Sensors[n].Name;
                sqlite3_bind_text(st, 5, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
                for (int f = 6; f <= 19; ++f)
                    sqlite3_bind_double(st, f, 0.5 * n + f + minute * 0.001);
                sqlite3_bind_int64(st, 20, rowids[i]);
                CheckSql(sqlite3_step(st), db, "update");
                sqlite3_reset(st);
            }
        CheckSql(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    state.counters["records"] = 4.0 * kSensors;
}
BENCHMARK(BM_StoreFloor)->Arg(kSensors)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
} // namespace velmora
