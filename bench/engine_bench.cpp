// The engine's per-scan and per-minute work on a full site: every sensor enabled with its
// own input and output tags, all four shifts running, the system clock, and the simulated
// host's tag library (pvlink.so) behind every tag read and write.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/alloc_count.h"
#include "bench/simulated_host.h"
#include "engine/engine.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"

namespace velmora::bench {
namespace {

// The site's records and the host library's readings; nullptr (the benchmark skipped)
// when there is no host library. The library maps its table here, before any timed loop.
PvLink* SetUpSite(benchmark::State& state, int sensors) {
    std::string error;
    SimulatedHost* host = SimulatedHost::Get(error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    PvLink& tags = host->Library();
    SetUpBenchSensors(tags, sensors);
    for (long n = 1; n <= sensors; ++n) {
        SensorRec& r = Sensors[n];
        r.DemoTag = kFirstOutputTag + static_cast<int32_t>((n - 1) % (kLastOutputTag - kFirstOutputTag + 1));
        r.MinuteAvg = static_cast<float>(n % 50) + 0.25f;
        r.SampleCount = 1;
    }
    for (long s = 1; s <= 4; ++s) {
        Shifts[s].Running = 1;
        Shifts[s].Configured = 1;
    }
    return &tags;
}

// Publishes the heap allocations per iteration of the timed loop; any is a failure.
void ReportAllocations(benchmark::State& state, uint64_t allocations) {
    const double perIteration =
        state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0;
    state.counters["allocs_per_iter"] = perIteration;
    if (allocations != 0) state.SkipWithError("the timed loop allocated on the heap");
}

void BM_ScanSensors(benchmark::State& state) {
    PvLink* tags = SetUpSite(state, static_cast<int>(state.range(0)));
    if (!tags) return;
    const UseHostTags use(*tags);
    Sensors_Input(); // the shifts' first readings
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        Sensors_Input();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_ScanSensors)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The first scan of a shift: every minimum and maximum is empty, so each one takes the
// reading and the time (the minimum and maximum times are emptied before each scan).
void BM_ScanSensorsFirstOfShift(benchmark::State& state) {
    PvLink* tags = SetUpSite(state, static_cast<int>(state.range(0)));
    if (!tags) return;
    const UseHostTags use(*tags);
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            for (long s = 1; s <= 4; ++s) {
                Sensors[n].MinTime[s] = 0;
                Sensors[n].MaxTime[s] = 0;
            }
        }
        Sensors_Input();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_ScanSensorsFirstOfShift)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_MinuteCalcsOutputs(benchmark::State& state) {
    PvLink* tags = SetUpSite(state, static_cast<int>(state.range(0)));
    if (!tags) return;
    const UseHostTags use(*tags);
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        Shift_Calcs();
        Shift_Outputs();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_MinuteCalcsOutputs)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Every sensor's STEL enters its shift's list at the top (the lists are emptied before each
// minute), so every one of them also takes the time.
void BM_MinuteCalcsOutputsAllRanked(benchmark::State& state) {
    PvLink* tags = SetUpSite(state, static_cast<int>(state.range(0)));
    if (!tags) return;
    const UseHostTags use(*tags);
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            for (long s = 1; s <= 4; ++s) {
                for (long k = 0; k <= 4; ++k)
                    Sensors[n].Stel[s][k] = 0;
            }
        }
        Shift_Calcs();
        Shift_Outputs();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, AllocationCount() - before);
}
BENCHMARK(BM_MinuteCalcsOutputsAllRanked)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora::bench
