// The check of a sealed month file (velmora-verify) on a day of a large site: every minute
// of 1024 sensors, each minute under its own seal as the store writes it, with the month's
// records beside them. The figure that counts is minute rows checked per second: a month
// of 1024 sensors is 46 million rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/month_file.h"
#include "db/minute_history.h"
#include "db/seal.h"
#include "db/seal_verify.h"
#include "db/store_file.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/oledate.h"

namespace velmora::bench {
namespace {

// `minutes` minutes of `sensors` sensors, one seal each, in one open (the figures do not
// matter, only how many rows and seals there are).
void WriteSealedMinutes(const std::string& file, int sensors, int minutes) {
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    const int64_t first = MinuteNumber(MakeDate(2026, 3, 1));
    std::vector<MinuteHistoryRow> rows(static_cast<size_t>(sensors));
    for (int m = 0; m < minutes; ++m) {
        for (int n = 0; n < sensors; ++n)
            rows[static_cast<size_t>(n)] = {first + m, static_cast<float>(n % 50) + 0.125f * static_cast<float>(m % 8),
                                            static_cast<int16_t>(n + 1), 0, 12};
        MinuteSeal seal;
        seal.Begin(db, rows);
        WriteMinuteHistory(db, rows, seal.Number());
        seal.Finish(db, {});
    }
    db.Close();
}

void BM_VerifyMonth(benchmark::State& state) {
    const int sensors = static_cast<int>(state.range(0));
    const int minutes = static_cast<int>(state.range(1));
    const std::string folder = NewBenchProgramFolder("velmora_verify");
    const std::string file = MakeStoreMonth(2026, 3, 31, sensors);
    WriteSealedMinutes(file, sensors, minutes);
    int64_t rows = 0;
    for (auto _ : state) {
        const FileCheck check = CheckStoreFile(file);
        if (check.outcome != FileCheck::Outcome::Pass) {
            state.SkipWithError(CheckLine(check).c_str());
            break;
        }
        rows += check.minuteRows;
    }
    state.counters["minute_rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    if (!getenv("KEEPX")) RemoveBenchProgramFolder(folder);
}
// A day of 1024 sensors: 1.5 million minute rows, 1440 seals, 124 thousand records.
// Real time: the integrity check runs on a second core beside the row checks.
BENCHMARK(BM_VerifyMonth)->Args({1024, 1440})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace velmora::bench
