// Opening the alarm history on a year of a large site's alarm log: read the whole file,
// index it, list the year newest first and work out the year's alarm figures, as the
// alarm history window does when it opens on a year; then a text filter over the year.
//
// The log assumed: 1024 sensors, each changing state 3 times a day on average all year:
// 1024 x 365 x 3 = 1,121,280 lines (about 130 MB). That is one alarm or warning episode
// with its acknowledgement, return, shelving or service line for every sensor every day:
// some 250 alarms a day, well past what a control room is expected to handle, so a site
// that meets it has room to spare. The first two months are written in the older 8-field
// form, the rest with all 13 fields, in a summer-time zone (+01:00 / +02:00).
// Target: BM_AlarmHistoryOpen/1024/3 under 1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "views/alarm_history.h"

namespace velmora {
namespace {

constexpr int64_t kYearStart = 1767225600; // 2026-01-01 00:00:00 UTC
constexpr int kDays = 365;

// The transitions one sensor goes through, in turn: the states stay consistent across days.
struct Change {
    const char* figure;
    const char* state;
    const char* event;
    const char* level;
    const char* user;
    const char* reason;
};
constexpr Change kCycle[] = {
    {"Ceiling", "WARNING", "Warning", "-", "-", "-"},
    {"Ceiling", "ALARM", "Limit reached", "-", "-", "-"},
    {"Ceiling", "ALARM ACKNOWLEDGED", "Acknowledged", "1", "operator", "-"},
    {"Ceiling", "NORMAL", "Below limit", "-", "-", "-"},
    {"STEL", "ALARM", "Limit reached", "-", "-", "-"},
    {"STEL", "RETURNED UNACKNOWLEDGED", "Below limit", "-", "-", "-"},
    {"STEL", "NORMAL", "Acknowledged", "2", "shiftlead", "-"},
    {"Ceiling", "SHELVED", "Shelved", "2", "shiftlead", "Sensor drifting, technician called to Pump Room 2"},
    {"Ceiling", "NORMAL", "Shelving ended", "-", "-", "-"},
    {"8-Hour Average", "WARNING", "Warning", "-", "-", "-"},
    {"8-Hour Average", "NORMAL", "Warning ended", "-", "-", "-"},
};
constexpr const char* kOlderState[] = {"WARNING", "ALARM", "ALARM", "ACKNOWLEDGED (Level 1)", "ALARM", "ALARM",
                                       "ACKNOWLEDGED (Level 2)", "NORMAL", "NORMAL", "WARNING", "NORMAL"};

bool SummerTime(int64_t utc) {
    // Late March to late October, near enough for a generated log.
    const int64_t day = (utc - kYearStart) / 86400;
    return day >= 88 && day < 298;
}

std::string Stamp(int64_t utc) {
    const int offset = SummerTime(utc) ? 7200 : 3600;
    const int64_t local = utc + offset;
    // Civil date from days since the epoch.
    int64_t z = local / 86400 + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    const int64_t s = local % 86400;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld+%02d:00", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), offset / 3600);
    return buf;
}

// Writes the year's log once per size; returns its path.
std::string MakeYearLog(int sensors, int perDay) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmora_alarms_" + std::to_string(sensors) + "_" + std::to_string(perDay)))
                                 .string();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return path;
    std::vector<size_t> position(static_cast<size_t>(sensors) + 1, 0);
    struct Due {
        int64_t utc;
        int sensor;
    };
    std::vector<Due> day;
    std::string out;
    const int64_t spacing = 86400 / perDay;
    for (int d = 0; d < kDays; ++d) {
        day.clear();
        for (int n = 1; n <= sensors; ++n)
            for (int k = 0; k < perDay; ++k)
                day.push_back({kYearStart + d * 86400LL + k * spacing + (n * 7919LL) % spacing, n});
        std::sort(day.begin(), day.end(), [](const Due& a, const Due& b) { return a.utc < b.utc; });
        const bool older = d < 59;
        out.clear();
        for (const Due& due : day) {
            size_t& at = position[static_cast<size_t>(due.sensor)];
            const Change& c = kCycle[at];
            const size_t cycleAt = at;
            at = (at + 1) % std::size(kCycle);
            out += Stamp(due.utc);
            out += '\t' + std::to_string(due.sensor) + "\tH2S Digester " + std::to_string(due.sensor) + '\t';
            out += std::string(c.figure) == "Ceiling" ? "-" : "Shift " + std::to_string(1 + due.sensor % 3);
            out += '\t';
            out += c.figure;
            out += "\t12.40\t10.00\t";
            if (older) {
                out += kOlderState[cycleAt];
            } else {
                out += std::string(c.state) + '\t' + c.event + '\t' + c.level + '\t' + c.user + '\t' + c.reason + '\t';
                out += std::string(c.state) == "SHELVED" ? Stamp(due.utc + 4 * 3600) : std::string("-");
            }
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), f);
    }
    std::fclose(f);
    std::filesystem::rename(part, path, ec);
    return path;
}

AlarmFilter Year() {
    AlarmFilter f;
    f.range = {kYearStart - 3600, kYearStart + kDays * 86400LL - 3600};
    return f;
}

void BM_AlarmHistoryOpen(benchmark::State& state) {
    const std::string path = MakeYearLog(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    size_t lines = 0, shown = 0, starts = 0;
    for (auto _ : state) {
        const AlarmHistory h = AlarmHistory::Load(path);
        const std::vector<uint32_t> list = h.Select(Year());
        const AlarmFigures figures = ComputeAlarmFigures(h, Year(), INT64_MAX);
        benchmark::DoNotOptimize(h.Sensors());
        lines = h.Size();
        shown = list.size();
        starts = figures.starts;
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["shown"] = static_cast<double>(shown);
    state.counters["starts"] = static_cast<double>(starts);
}
BENCHMARK(BM_AlarmHistoryOpen)->Args({1024, 3})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AlarmHistoryTextFilter(benchmark::State& state) {
    const AlarmHistory h =
        AlarmHistory::Load(MakeYearLog(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    AlarmFilter f = Year();
    f.text = "pump room";
    size_t shown = 0;
    for (auto _ : state) {
        shown = h.Select(f).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_AlarmHistoryTextFilter)->Args({1024, 3})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velmora
