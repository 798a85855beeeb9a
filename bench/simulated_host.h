// The simulated host for the benchmarks: the built pvlink.so, copied into a throw-away
// host folder and loaded through the program's own loader (PvLink), so the engine is
// measured on the tag library it runs on. XDG_CONFIG_HOME points at an empty folder of its
// own, so no win.ini of the user's is read and the tag table lives beside the library.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/pvlink_library.h"
#include "runtime/errors.h"

namespace velmora::bench {

class SimulatedHost {
  public:
    // The one host of the process, set up at the first call and removed at exit; nullptr,
    // with the reason in `error`, when it cannot be set up.
    static SimulatedHost* Get(std::string& error);

    PvLink& Library() { return *library_; }

    ~SimulatedHost();
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

  private:
    SimulatedHost() = default;

    std::string root_;
    std::unique_ptr<PvLink> library_;
};

// The benchmarks' site: `sensors` enabled sensors with their own input tag (reading
// n % 50 + 10 in the host's table) and average and STEL tags per shift; records reset.
void SetUpBenchSensors(PvLink& tags, int sensors);

// Makes the host's library the engine's tag library (Tags()) for its lifetime.
class UseHostTags {
  public:
    explicit UseHostTags(PvLink& library);

  private:
    Seam<TagLibrary>::Guard guard_;
};

// The full site of the scan-cycle benchmarks: SetUpBenchSensors, four overlapping shifts
// (06-18, 07-19, 08-20, 00-23, so every shift ends and starts again each day), a fresh
// display model and a scan every 5 seconds.
void SetUpBenchSite(PvLink& tags, int sensors);

// Counts the reports and keeps the first, so a benchmark can refuse a run that failed.
class CountingReporter final : public ErrorReporter {
  public:
    CountingReporter();
    void Report(const std::string& text) override {
        if (count++ == 0) first = text;
    }
    int count = 0;
    std::string first;

  private:
    Seam<ErrorReporter>::Guard guard_;
};

// A throw-away program folder (with its store folder) under `parent`, made the program's
// folder for the object's lifetime; empty path() when it cannot be made.
class BenchProgramFolder {
  public:
    explicit BenchProgramFolder(const std::string& parent);
    ~BenchProgramFolder();
    BenchProgramFolder(const BenchProgramFolder&) = delete;
    BenchProgramFolder& operator=(const BenchProgramFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// What every benchmark on the simulated host starts from: the host's library as the
// engine's tag library, a throw-away program folder under `parent` and a counting reporter,
// each for the object's lifetime. Start gives nullptr, and has skipped `state` saying why,
// when the host or the folder cannot be had.
class HostBench {
  public:
    static std::unique_ptr<HostBench> Start(benchmark::State& state, const std::string& parent);
    // The folder under the system's temporary folder.
    static std::unique_ptr<HostBench> Start(benchmark::State& state);

    PvLink& Library() { return host_.Library(); }
    const std::string& Folder() const { return folder_.path(); }
    CountingReporter& Reporter() { return reporter_; }

    HostBench(SimulatedHost& host, const std::string& parent);

  private:
    SimulatedHost& host_;
    BenchProgramFolder folder_;
    UseHostTags use_;
    CountingReporter reporter_;
};

} // namespace velmora::bench
