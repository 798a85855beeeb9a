// One tick of the one-second timer that runs the whole per-minute sequence on a full
// site: 1024 sensors read from the simulated host's tag library, four running shifts, and
// this month's store file already holding the month's other occurrences.
#include <benchmark/benchmark.h>

#include <string>

#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "bench/simulated_host.h"
#include "db/seal_testing.h"
#include "db/store.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"

namespace velmora::bench {
namespace {

// Thirty days of four finished occurrences each in the March file, as on the 31st.
void FillMonth() {
    for (int day = 1; day <= 30; ++day) {
        for (int s = 1; s <= 4; ++s) {
            Shifts[s].StartTime = DateSerial(2004, 3, day) + Shifts[s].Start;
            Shifts[s].StopTime = DateSerial(2004, 3, day) + Shifts[s].Stop;
            Shifts[s].Running = 1;
            CheckTableStoreData(static_cast<int16_t>(s));
        }
        Shift_StoreData();
    }
    for (int s = 1; s <= 4; ++s)
        Shifts[s].Running = 0;
}

void RunMinuteSequence(benchmark::State& state) {
    const auto site = HostBench::Start(state);
    if (!site) return;
    test::FakeClock clock(MakeDate(2004, 3, 31, 9, 0, 0));
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);
    SetUpBenchSite(site->Library(), static_cast<int>(state.range(0)));
    FillMonth();

    // Two untimed minutes: the shifts start (and find nothing to restore), then their
    // records are added; every timed minute rewrites them, as a running site does.
    const double base = clock.Now();
    LastScanTime = 0;
    LastMinute = 0;
    for (int k = 1; k <= 2; ++k) {
        clock.Set(base + k / 1440.0);
        TmrGeneral_Tick();
    }
    int minuteRuns = 0;
    long k = 0;
    for (auto _ : state) {
        // Stay inside the shifts: 7 hours of minutes, not a whole number of hours, so the
        // wrap still changes the minute of the hour.
        clock.Set(base + static_cast<double>(3 + k++ % 420) / 1440.0);
        const int16_t before = LastMinute;
        TmrGeneral_Tick();
        minuteRuns += LastMinute != before ? 1 : 0;
    }
    state.counters["minute_runs"] = minuteRuns;
    if (minuteRuns != state.iterations()) state.SkipWithError("a tick did not run the per-minute sequence");
    for (int s = 1; s <= 4; ++s) {
        if (Shifts[s].Running != 1) state.SkipWithError("a shift is not running");
    }
    if (site->Reporter().count != 0) state.SkipWithError(site->Reporter().first.c_str());
}
void BM_MinuteSequence(benchmark::State& state) {
    RunMinuteSequence(state);
}
BENCHMARK(BM_MinuteSequence)->Arg(1024)->Unit(benchmark::kMillisecond);

// The same with the store's sealing turned off: what sealing costs is the difference
// between the two on one build (run them interleaved, --benchmark_enable_random_interleaving,
// so that both see the same load).
void BM_MinuteSequenceUnsealed(benchmark::State& state) {
    const bool before = seal_testing::SetMinuteSealing(false);
    RunMinuteSequence(state);
    seal_testing::SetMinuteSealing(before);
}
BENCHMARK(BM_MinuteSequenceUnsealed)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora::bench
