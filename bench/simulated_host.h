// The simulated host for the benchmarks: the built pvlink.so, copied into a throw-away
// host folder and loaded through the program's own loader (PvLink), so the engine is
// measured on the tag library it runs on. XDG_CONFIG_HOME points at an empty folder of its
// own, so no win.ini of the user's is read and the tag table lives beside the library.
#pragma once

#include <memory>
#include <string>

#include "host/pvlink_library.h"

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

} // namespace velmora::bench
