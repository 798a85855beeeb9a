// A program with no window: the program's state reset, the fakes in
// place, and a temporary program folder so the store files stay out of the way.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/password.h"
#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/texts.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "Velmora");
        SetProgramFolder(folder_.string());
        SetProgramPaths();
        GeneralSetup.ScanRate = 5;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static void SetShift(int s, const char* start, const char* stop) {
        Shifts[s].Start = ConvertTextToTime(start);
        Shifts[s].Stop = ConvertTextToTime(stop);
    }
    // Sensor n reads input tag `tag` and sends its shift 1 average to tag avTag.
    static void AddSensor(int16_t n, int32_t tag, int32_t avTag = 0) {
        if (MaxSensorNumber < n) {
            MaxSensorNumber = n;
            RedimSensors();
        }
        Sensors[n].Name = "Sensor " + std::to_string(n);
        Sensors[n].Enabled = 1;
        Sensors[n].ValueTag = tag;
        Sensors[n].AvTag[1] = avTag;
    }
    // One tick a second for `seconds` seconds.
    void RunFor(int64_t seconds) {
        for (int64_t i = 0; i < seconds; ++i) {
            clock.AdvanceSeconds(1);
            TmrGeneral_Tick();
        }
    }
    // Writes of the per-minute outputs to input index `index`.
    int WritesTo(int32_t index) const {
        int count = 0;
        for (const auto& w : tags.inputWrites)
            count += w.first == index ? 1 : 0;
        return count;
    }

    ProgramStateReset state; // first made, last gone
    FakeClock clock{MakeDate(2004, 3, 5, 10, 3, 30)};
    FakeTags tags;
    RecordingReporter reporter;
    ScriptedUi ui;
    CountingDisplay display;
    RecordingPrinter printer;
    StoreShiftRestorer restorer;

  private:
    std::filesystem::path folder_;
    Seam<ShiftRestorer>::Guard restoring_ = Seam<ShiftRestorer>::Install(&restorer);
};

} // namespace velmora::test
