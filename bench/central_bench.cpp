// Central records against a real local PostgreSQL server (started for the run as the tests
// start theirs, with fsync on): how fast velmora-sync's shipping takes sealed minute rows
// from month files into the central database.
//   BM_CentralBacklogDay    a day of a 1024-sensor station (1440 seals, 1.47 million minute
//                           rows) shipped into an empty database: rows per second, and the
//                           wall time of the whole backlog (target: under 10 s, at least
//                           200,000 rows/s)
//   BM_CentralTwentyStations 20 stations of 1024 sensors, each with `minutes` minutes to
//                           ship, each through a shipper of its own (a thread each, as 20
//                           processes would): seconds of wall time per minute of the 20
//                           stations' rows (real time is kept when well under 60)
#include <benchmark/benchmark.h>

#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/month_file.h"
#include "central/pg.h"
#include "central/shipper.h"
#include "db/minute_history.h"
#include "db/seal.h"
#include "db/store_file.h"
#include "runtime/oledate.h"
#include "tests/central/pg_server.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;

test::PgServer& Server() {
    static test::PgServer server(true);
    return server;
}

// `minutes` minutes of `sensors` sensors, one seal each, as the store writes them.
void WriteSealedMinutes(const std::string& file, int sensors, int minutes) {
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    const int64_t first = MinuteNumber(MakeDate(2026, 3, 1));
    std::vector<MinuteHistoryRow> rows(static_cast<size_t>(sensors));
    for (int m = 0; m < minutes; ++m) {
        for (int n = 0; n < sensors; ++n)
            rows[static_cast<size_t>(n)] = {first + m, static_cast<float>(n % 50) + 0.125f * static_cast<float>(m % 8),
                                            static_cast<int16_t>(n + 1), 60, 12};
        MinuteSeal seal;
        seal.Begin(db, rows);
        WriteMinuteHistory(db, rows, seal.Number());
        seal.Finish(db, {});
    }
    db.Close();
}

// A store folder holding one month file of `minutes` sealed minutes of 1024 sensors (made
// once per size and kept for the run).
std::string SealedStore(int minutes) {
    static std::map<int, std::string> made;
    if (auto it = made.find(minutes); it != made.end()) return it->second;
    const std::string folder = NewBenchProgramFolder("velmora_central");
    const std::string file = MakeStoreMonth(2026, 3, 1, 1024);
    WriteSealedMinutes(file, 1024, minutes);
    return made[minutes] = folder + "/Velmora";
}

// CPU seconds used so far by the server of the run: its postmaster and every process it
// started (the backends doing the inserts among them).
double ServerCpuSeconds() {
    std::ifstream pidFile(Server().Folder() + "/data/postmaster.pid");
    long postmaster = 0;
    pidFile >> postmaster;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (std::stol(name) != postmaster && ppid != postmaster) continue;
        std::string skip;
        for (int i = 0; i < 9; ++i)
            rest >> skip; // pgrp .. cmajflt
        double utime = 0, stime = 0;
        rest >> utime >> stime;
        total += (utime + stime) / tick;
    }
    return total;
}

std::string Loadavg() {
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) < 0) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", l[0], l[1], l[2]);
    return text;
}

void BM_CentralBacklogDay(benchmark::State& state) {
    const std::string store = SealedStore(static_cast<int>(state.range(0)));
    int run = 0;
    int64_t rows = 0;
    double seconds = 0, serverCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string db = "backlog_" + std::to_string(run++);
        Server().CreateDatabase(db);
        central::Shipper shipper({store, "", Server().Conninfo(db), "Station", 200000});
        state.ResumeTiming();
        const double cpu0 = ServerCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const central::ShipOutcome out = shipper.Round();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        serverCpu += ServerCpuSeconds() - cpu0;
        if (!out.error.empty() || !out.complete) {
            state.SkipWithError(out.error.c_str());
            break;
        }
        rows += out.minuteRows;
    }
    state.counters["minute_rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["backlog_s"] = seconds / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // What the server spent: rows per CPU-second of the server, the figure the load of a
    // shared machine does not move.
    state.counters["server_cpu_s"] = serverCpu / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["rows_per_server_cpu_s"] = serverCpu > 0 ? static_cast<double>(rows) / serverCpu : 0;
    state.SetLabel("load " + Loadavg());
}
// A whole day: 1440 minutes of 1024 sensors.
BENCHMARK(BM_CentralBacklogDay)->Arg(1440)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime();

void BM_CentralTwentyStations(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const std::string source = SealedStore(minutes);
    // Twenty stations, each its own store folder (a copy of one station's file: the rows are
    // keyed by station, so equal files are twenty stations' rows all the same).
    std::vector<std::string> stores;
    for (int s = 0; s < 20; ++s) {
        const std::string folder = source + "_station" + std::to_string(s);
        if (!fs::exists(folder)) fs::copy(source, folder);
        stores.push_back(folder);
    }
    int run = 0;
    double perMinute = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string db = "twenty_" + std::to_string(run++);
        Server().CreateDatabase(db);
        {
            // The schema made once, as by the first station.
            central::PgConnection c(Server().Conninfo(db));
        }
        state.ResumeTiming();
        std::atomic<int64_t> shipped{0};
        std::atomic<int> failed{0};
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int s = 0; s < 20; ++s)
            threads.emplace_back([&, s] {
                central::Shipper shipper({stores[s], "", Server().Conninfo(db), "Station " + std::to_string(s), 200000});
                const central::ShipOutcome out = shipper.Round();
                if (!out.error.empty()) failed++;
                shipped += out.minuteRows;
            });
        for (auto& t : threads)
            t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (failed.load()) {
            state.SkipWithError("a station could not ship");
            break;
        }
        rows += shipped.load();
        perMinute += seconds / minutes;
    }
    state.counters["minute_rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["s_per_station_minute_of_20"] = perMinute / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel("load " + Loadavg());
}
BENCHMARK(BM_CentralTwentyStations)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
} // namespace velmora::bench
