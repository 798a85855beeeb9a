// The standard figures of one sensor's 8-hour occurrence read back from a month-end file:
// the month file holds the month's records and a whole month of minute rows (every minute
// of 31 days) for every sensor, written by the program's own minute store. Reports how
// much the minute rows add to the file per sensor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/month_file.h"
#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

constexpr int kDays = 31;

double FileMiB(const std::string& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

// A folder of its own with sensors 1..sensors enabled, each with readings in every minute.
struct MinuteSite {
    explicit MinuteSite(int sensors) : folder(bench::NewBenchProgramFolder("velmora_minutes")) {
        MaxSensorNumber = static_cast<int16_t>(sensors);
        RedimSensors();
        for (int n = 1; n <= sensors; ++n) {
            Sensors[n].Enabled = 1;
            Sensors[n].SampleCount = 12;
        }
    }
    ~MinuteSite() { bench::RemoveBenchProgramFolder(folder); }
    // Minute `minute`'s averages, stored at the first scan of the minute after it.
    void Minute(int64_t minute) {
        for (int n = 1; n <= MaxSensorNumber; ++n)
            Sensors[n].MinuteAvg = 0.5f + static_cast<float>((minute + n) % 97) * 0.01f;
        clock.Set(MinuteDate(minute + 1) + 5.0 / 86400);
    }

    const std::string folder;
    test::RecordingReporter reporter;
    test::FakeClock clock;
};

void BM_TrendLoad(benchmark::State& state) {
    const int sensors = static_cast<int>(state.range(0));
    MinuteSite site(sensors);
    const std::string file = bench::MakeStoreMonth(2004, 3, kDays, sensors);
    const double withoutMinutes = FileMiB(file);

    // Every minute of the month, a day per open (the program opens once a minute; the
    // rows are the same).
    const double month = MakeDate(2004, 3, 1);
    for (int day = 0; day < kDays; ++day) {
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        for (int m = 0; m < 1440; ++m) {
            site.Minute(MinuteNumber(month) + day * 1440 + m);
            StoreMinuteHistory("BM_TrendLoad", db);
        }
        db.Close();
    }
    state.counters["month_MiB_per_sensor"] = (FileMiB(file) - withoutMinutes) / sensors;

    // The day shift of the month's last day, 07:00 to 15:00 (its stop minute included).
    const double start = MakeDate(2004, 3, 31, 7, 0, 0);
    const double stop = MakeDate(2004, 3, 31, 15, 0, 0);
    ExposureFigures figures;
    for (auto _ : state) {
        figures = OccurrenceExposure(static_cast<int16_t>(sensors), start, stop, stop);
        benchmark::DoNotOptimize(figures);
    }
    if (figures.minutes != 481) state.SkipWithError("the occurrence did not read 481 minutes");
    if (!(figures.twa > 0) || !(figures.stel > 0)) state.SkipWithError("no figures");
    if (!site.reporter.texts.empty()) state.SkipWithError(site.reporter.texts.front().c_str());
}
BENCHMARK(BM_TrendLoad)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond);

// What the minute rows add to a minute's store: one open of a month file, the rows of
// every sensor, the commit. BM_StoreOpen is the open and commit alone.
void BM_MinuteHistoryStore(benchmark::State& state) {
    MinuteSite site(static_cast<int>(state.range(0)));
    const std::string file = bench::MakeStoreMonth(2004, 3, 1, 1);
    int64_t minute = MinuteNumber(MakeDate(2004, 3, 1, 7, 0, 0));
    for (auto _ : state) {
        site.Minute(minute++);
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        StoreMinuteHistory("BM_MinuteHistoryStore", db);
        db.Close();
    }
    if (!site.reporter.texts.empty()) state.SkipWithError(site.reporter.texts.front().c_str());
}
BENCHMARK(BM_MinuteHistoryStore)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora
