// A week of the scan cycle on a full site, on the fake clock: 1024 sensors read from the
// simulated host's tag library every 5 seconds, four shifts that end and start again each
// day (restores, clears, a new month file on the 1st), and every minute's records stored.
// It reports the process's resident memory before the week, after its first day and at
// its end, so a leak shows as growth between the last two.
//
// Run by hand (it takes minutes, not milliseconds):
//   build/dev/bench/velmora_bench --benchmark_filter=BM_SevenDays
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "bench/simulated_host.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"

namespace velmora::bench {
namespace {

// Resident set size in MiB, from /proc/self/statm (its second field, in pages); -1 when
// it cannot be read.
double ResidentMiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (read != 2) return -1;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The store files on a memory file system when there is one: the week is about memory,
// and a disk's syncs would only make it take longer.
std::string StoreParent() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::string("/dev/shm")
                                                           : std::filesystem::temp_directory_path().string();
}

void BM_SevenDays(benchmark::State& state) {
    const auto site = HostBench::Start(state, StoreParent());
    if (!site) return;
    // Noon on 28 March 2004: the week crosses into April, so a second month file opens.
    test::FakeClock clock(MakeDate(2004, 3, 28, 12, 0, 0));
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);
    SetUpBenchSite(site->Library(), static_cast<int>(state.range(0)));
    LastScanTime = 0;
    LastMinute = 0; // the clock starts on minute 0: the first sequence runs at 12:01

    constexpr int64_t kScanSeconds = 5;
    constexpr int64_t kTicksPerDay = 86400 / kScanSeconds;
    constexpr int64_t kDays = 7;
    const double before = ResidentMiB();
    double afterFirstDay = 0;
    long minuteRuns = 0;
    long shiftStarts = 0;
    for (auto _ : state) {
        for (int64_t tick = 1; tick <= kDays * kTicksPerDay; ++tick) {
            // Every tick is a scan; the ticks in between only redraw the captions.
            clock.AdvanceSeconds(kScanSeconds);
            const int16_t minute = LastMinute;
            int16_t running[5] = {0, Shifts[1].Running, Shifts[2].Running, Shifts[3].Running, Shifts[4].Running};
            TmrGeneral_Tick();
            minuteRuns += LastMinute != minute ? 1 : 0;
            for (int s = 1; s <= 4; ++s)
                shiftStarts += running[s] == 0 && Shifts[s].Running == 1 ? 1 : 0;
            if (tick == kTicksPerDay) afterFirstDay = ResidentMiB();
        }
    }
    const double after = ResidentMiB();

    state.counters["rss_start_MiB"] = before;
    state.counters["rss_day1_MiB"] = afterFirstDay;
    state.counters["rss_end_MiB"] = after;
    state.counters["minute_runs"] = static_cast<double>(minuteRuns);
    state.counters["shift_starts"] = static_cast<double>(shiftStarts);
    if (minuteRuns != kDays * 1440) state.SkipWithError("a minute went without its per-minute sequence");
    if (shiftStarts < kDays * 4) state.SkipWithError("the shifts did not start every day");
    if (site->Reporter().count != 0) state.SkipWithError(site->Reporter().first.c_str());
}
BENCHMARK(BM_SevenDays)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace velmora::bench
