// The store's first minute after an outage of its folder: the records, the minute's rows
// and the rows held during the outage, as many as one store writes (64 minutes of 1024
// sensors). A longer backlog costs this once a minute until it is written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/month_file.h"
#include "db/minute_history.h"
#include "db/store.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

void BM_LateMinuteRows(benchmark::State& state) {
    const int sensors = static_cast<int>(state.range(0));
    const std::string folder = bench::NewBenchProgramFolder("velmora_late");
    test::RecordingReporter reporter; // the outage's failures are expected
    const double start = MakeDate(2004, 3, 1, 7, 0, 0);
    test::FakeClock clock(start);
    MaxSensorNumber = static_cast<int16_t>(sensors);
    RedimSensors();
    for (int n = 1; n <= sensors; ++n) {
        Sensors[n].Enabled = 1;
        Sensors[n].SampleCount = 12;
    }
    Shifts[1].Running = 1;
    Shifts[1].StartTime = start;
    Shifts[1].StopTime = start + 0.5;
    GetLastStoreData(1);
    const std::string store = folder + "/Velmora";
    int64_t minute = MinuteNumber(start);
    auto next = [&] {
        for (int n = 1; n <= sensors; ++n)
            Sensors[n].MinuteAvg = 0.5f + static_cast<float>((minute + n) % 97) * 0.01f;
        clock.Set(MinuteDate(++minute) + 5.0 / 86400);
    };
    // With the minute of the first store after it, the outage is one store's share.
    const int outage = static_cast<int>(64 * 1024 / sensors) - 1;
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::rename(store, store + ".away");
        std::ofstream(store) << "not a folder";
        for (int i = 0; i < outage; ++i) {
            next();
            Shift_StoreData();
        }
        written = HeldMinuteRows() + static_cast<size_t>(sensors);
        fs::remove(store);
        fs::rename(store + ".away", store);
        next();
        state.ResumeTiming();
        Shift_StoreData();
        if (HeldMinuteRows() != 0) state.SkipWithError("the held rows were not all written");
    }
    state.counters["rows_written"] = static_cast<double>(written);
    state.counters["held_MiB_per_day_1024"] =
        static_cast<double>(1440 * 1024 * sizeof(MinuteHistoryRow)) / (1024.0 * 1024.0);
    bench::RemoveBenchProgramFolder(folder);
}
BENCHMARK(BM_LateMinuteRows)->Arg(1024)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora
