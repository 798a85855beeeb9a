/*
 * Sets up the benchmarks' simulated host and site. SimulatedHost::Get builds one process-wide
 * host: a temporary root holding a copy of the built pvlink.so and a private config folder, loaded
 * through PvLink. HostBench bundles that library as the engine's tag library, a throw-away program
 * folder and a counting reporter, each released when the HostBench is destroyed. SetUpBenchSensors
 * and SetUpBenchSite then fill the engine's global sensor and shift records with a fixed site.
 */
#include "bench/simulated_host.h"

#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/texts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora::bench {

// Both outcomes are cached in statics, so after one failure every later call returns nullptr with
// the same reason and never retries.
SimulatedHost* SimulatedHost::Get(std::string& error) {
    static std::unique_ptr<SimulatedHost> host;
    static std::string failure;
    if (host || !failure.empty()) {
        error = failure;
        return host.get();
    }
    // On any early return `made` is destroyed, and its destructor removes whatever root_ already
    // holds.
    std::unique_ptr<SimulatedHost> made(new SimulatedHost);
    char dir[] = "/tmp/velmora-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in `dir` in place, which is why `dir` is a writable array.
    if (!::mkdtemp(dir)) {
        error = failure = "cannot make a temporary folder";
        return nullptr;
    }
    made->root_ = dir;
    const std::string hostFolder = made->root_ + "/host", config = made->root_ + "/config";
    std::error_code ec;
    std::filesystem::create_directories(hostFolder, ec);
    std::filesystem::create_directories(config, ec);
    std::filesystem::copy_file(VELMORA_BUILD_DIR "/hostsim/pvlink.so", PvLink::LibraryPath(hostFolder), ec);
    if (ec) {
        error = failure = "cannot copy " VELMORA_BUILD_DIR "/hostsim/pvlink.so: " + ec.message();
        return nullptr;
    }
    // Read by the library when it maps its table, at its first call.
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    made->library_ = std::make_unique<PvLink>(PvLink::LibraryPath(hostFolder));
    // ReadInputModule is the library's first call, so the environment set above is already in
    // place when it maps its table.
    if (!made->library_->Loaded() || made->library_->ReadInputModule() != 0) {
        error = failure = "the host library at " + made->library_->Path() + " does not serve a table";
        return nullptr;
    }
    host = std::move(made);
    return host.get();
}

SimulatedHost::~SimulatedHost() {
    // The library is unloaded before its folder and file are deleted.
    library_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

UseHostTags::UseHostTags(PvLink& library) : guard_(Seam<TagLibrary>::Install(&library)) {}

void SetUpBenchSensors(PvLink& tags, int sensors) {
    ResetRecords();
    MaxSensorNumber = static_cast<int16_t>(sensors);
    RedimSensors();
    for (long n = 1; n <= sensors; ++n) {
        SensorRec& r = Sensors[n];
        r.Name = "Sensor " + std::to_string(n);
        r.Enabled = 1;
        // Tags wrap modulo kLastInputTag. Sensor 1's shift 2 average tag is offset 256 and its
        // STEL tag 384, both from kFirstInputTag.
        r.ValueTag = kFirstInputTag + static_cast<int32_t>((n - 1) % kLastInputTag);
        for (long s = 1; s <= 4; ++s) {
            r.AvTag[s] = kFirstInputTag + static_cast<int32_t>((n - 1 + 256 * (s - 1)) % kLastInputTag);
            r.StelTag[s] =
                kFirstInputTag + static_cast<int32_t>((n - 1 + 256 * (s - 1) + 128) % kLastInputTag);
        }
        tags.SetTagReading(InputTagIndex(r.ValueTag), static_cast<float>(n % 50) + 10.0f);
    }
}

namespace {
// Row 0 is never read; shifts are indexed 1 to 4.
constexpr const char* kShiftTimes[5][2] = {
    {"", ""}, {"06:00", "18:00"}, {"07:00", "19:00"}, {"08:00", "20:00"}, {"00:00", "23:00"}};
} // namespace

void SetUpBenchSite(PvLink& tags, int sensors) {
    SetUpBenchSensors(tags, sensors);
    Display = DisplayModel{};
    for (int s = 1; s <= 4; ++s) {
        Shifts[s].Start = ConvertTextToTime(kShiftTimes[s][0]);
        Shifts[s].Stop = ConvertTextToTime(kShiftTimes[s][1]);
    }
    GeneralSetup.ScanRate = 5;
}

CountingReporter::CountingReporter() : guard_(Seam<ErrorReporter>::Install(this)) {}

BenchProgramFolder::BenchProgramFolder(const std::string& parent) {
    std::string folder = parent + "/velmora-bench-XXXXXX";
    // On failure path_ stays empty, so path() reports it and the destructor does nothing.
    if (!::mkdtemp(folder.data())) return;
    path_ = folder;
    std::error_code ec;
    std::filesystem::create_directory(path_ + "/Velmora", ec);
    SetProgramFolder(path_);
    SetProgramPaths();
}

BenchProgramFolder::~BenchProgramFolder() {
    if (path_.empty()) return;
    // The program folder is reset before the files go, so no program path points into a deleted
    // folder.
    SetProgramFolder("");
    SetProgramPaths();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Members are destroyed in reverse order: reporter, tag guard, then the folder is removed.
HostBench::HostBench(SimulatedHost& host, const std::string& parent)
    : host_(host), folder_(parent), use_(host.Library()) {}

std::unique_ptr<HostBench> HostBench::Start(benchmark::State& state, const std::string& parent) {
    std::string error;
    SimulatedHost* host = SimulatedHost::Get(error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    auto bench = std::make_unique<HostBench>(*host, parent);
    if (bench->Folder().empty()) {
        state.SkipWithError("no temporary folder");
        return nullptr;
    }
    return bench;
}

std::unique_ptr<HostBench> HostBench::Start(benchmark::State& state) {
    return Start(state, std::filesystem::temp_directory_path().string());
}

} // namespace velmora::bench
