// Every minute's alarm evaluation on a full site: 1024 sensors with all four limits, an
// alarm tag and an unacknowledged-alarm tag each, four running shifts, a third of the
// sensors in warning and a third in alarm, their states sent through the simulated host's
// tag library; and every scan's (ceilings, low limits, shelvings that end).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/alloc_count.h"
#include "bench/simulated_host.h"
#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"

namespace velmora::bench {
namespace {

// The site above, its first minute evaluated (every state sent once).
void SetUpAlarmSite(HostBench& site, int sensors) {
    SetUpBenchSensors(site.Library(), sensors);
    ResetAlarms();
    SizeLimits();
    for (long n = 1; n <= sensors; ++n) {
        SensorLimits[n] = {.Av8Hr = 10, .Stel = 20, .Ceiling = 50, .ActionLevel = 50,
                           .AlarmTag = kFirstInputTag + static_cast<int32_t>((n - 1) % kLastInputTag),
                           .LowLimit = 1, .LowActionLevel = 2,
                           .UnackTag = kFirstInputTag + static_cast<int32_t>((n + 511) % kLastInputTag)};
        SensorRec& r = Sensors[n];
        r.Current = 10;
        // Normal, warning (8-hour average at 60 %) or alarm (STEL of shift 4 at 110 %).
        for (long s = 1; s <= 4; ++s) {
            r.Av8Hr[s] = n % 3 == 1 ? 6.0f : 2.0f;
            r.Stel[s][0] = n % 3 == 2 && s == 4 ? 22.0f : 5.0f;
        }
    }
    for (long s = 1; s <= 4; ++s)
        Shifts[s].Running = 1;
}

void BM_AlarmStates(benchmark::State& state) {
    const auto site = HostBench::Start(state);
    if (!site) return;
    SetUpAlarmSite(*site, static_cast<int>(state.range(0)));

    // The first evaluation logs every sensor that leaves normal, one line written to the
    // disk each; timed apart, as what a whole site going into alarm at once costs.
    const auto start = std::chrono::steady_clock::now();
    Alarms_Minute();
    state.counters["first_minute_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        Alarms_Minute();
        benchmark::ClobberMemory();
    }
    const uint64_t allocations = AllocationCount() - before;
    state.counters["allocs_per_iter"] =
        state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0;
    state.counters["in_alarm"] = SensorsInAlarm();
    if (allocations != 0) state.SkipWithError("the timed loop allocated on the heap");
    if (site->Reporter().count != 0) state.SkipWithError(site->Reporter().first.c_str());
    ResetAlarms();
    ResetLimits();
}
BENCHMARK(BM_AlarmStates)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The scan's part, every few seconds: nothing changes, so nothing is logged or sent.
void BM_AlarmScan(benchmark::State& state) {
    const auto site = HostBench::Start(state);
    if (!site) return;
    SetUpAlarmSite(*site, static_cast<int>(state.range(0)));
    Alarms_Minute();
    Alarms_Scan();
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        Alarms_Scan();
        benchmark::ClobberMemory();
    }
    const uint64_t allocations = AllocationCount() - before;
    state.counters["allocs_per_iter"] =
        state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0;
    if (allocations != 0) state.SkipWithError("the timed loop allocated on the heap");
    if (site->Reporter().count != 0) state.SkipWithError(site->Reporter().first.c_str());
    ResetAlarms();
    ResetLimits();
}
BENCHMARK(BM_AlarmScan)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora::bench
