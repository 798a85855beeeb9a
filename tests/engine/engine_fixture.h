// A fresh set of records with a fake clock, tag table and reporter for the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/records.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {

// Puts a plain function behind the demo walk's random source until the next call
// (nullptr: the engine's own source again).
inline void UseDemoRandom(double (*next)()) {
    class FunctionRandom final : public DemoRandom {
      public:
        double Next() override { return next_(); }
        double (*next_)() = nullptr;
    };
    static FunctionRandom random;
    static std::optional<Seam<DemoRandom>::Guard> guard;
    guard.reset();
    random.next_ = next;
    if (next) guard.emplace(Seam<DemoRandom>::Install(&random));
}

class EngineTest : public ::testing::Test {
  protected:
    ~EngineTest() override { UseDemoRandom(nullptr); }

    // Sensors 1..count, enabled, each reading its own input tag (sensor n -> tag n).
    void MakeSensors(int count) {
        MaxSensorNumber = static_cast<int16_t>(count);
        RedimSensors();
        for (long n = 1; n <= count; ++n) {
            Sensors[n].Enabled = 1;
            Sensors[n].ValueTag = static_cast<int32_t>(n);
        }
    }

    // The reading of the host tag that sensor n reads.
    void SetReading(long n, float value) { tags.input[Sensors[n].ValueTag - 1] = value; }

    ProgramStateReset state; // first made, last gone
    FakeClock clock;
    FakeTags tags;
    RecordingReporter reporter;
};

// Seven significant digits, as the figures are printed.
inline std::string Sig7(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

} // namespace velmora::test
