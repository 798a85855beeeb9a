// One tick of the one-second timer that runs the whole per-minute sequence on a full
// site: 1024 sensors read from the simulated host's tag library, four running shifts, and
// this month's store file already holding the month's other occurrences.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "bench/simulated_host.h"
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

constexpr const char* kShiftTimes[5][2] = {
    {"", ""}, {"06:00", "18:00"}, {"07:00", "19:00"}, {"08:00", "20:00"}, {"00:00", "23:00"}};

class CountingReporter final : public ErrorReporter {
  public:
    CountingReporter() : guard_(Seam<ErrorReporter>::Install(this)) {}
    void Report(const std::string& text) override {
        if (count++ == 0) first = text;
    }
    int count = 0;
    std::string first;

  private:
    Seam<ErrorReporter>::Guard guard_;
};

void SetUpSite(PvLink& tags, int sensors) {
    SetUpBenchSensors(tags, sensors);
    Display = DisplayModel{};
    for (int s = 1; s <= 4; ++s) {
        Shifts[s].Start = ConvertTextToTime(kShiftTimes[s][0]);
        Shifts[s].Stop = ConvertTextToTime(kShiftTimes[s][1]);
    }
    GeneralSetup.ScanRate = 5;
}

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

void BM_MinuteSequence(benchmark::State& state) {
    std::string error;
    SimulatedHost* host = SimulatedHost::Get(error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::create_directory(std::filesystem::path(folder) / "Velmora");
    SetProgramFolder(folder);
    SetProgramPaths();

    const UseHostTags use(host->Library());
    CountingReporter reporter;
    test::FakeClock clock(MakeDate(2004, 3, 31, 9, 0, 0));
    StoreShiftRestorer restorer;
    const auto restoring = Seam<ShiftRestorer>::Install(&restorer);
    SetUpSite(host->Library(), static_cast<int>(state.range(0)));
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
    if (reporter.count != 0) state.SkipWithError(reporter.first.c_str());

    SetProgramFolder("");
    SetProgramPaths();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MinuteSequence)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora::bench
