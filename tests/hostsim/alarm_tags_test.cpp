// The alarm states reach the host through the real simulated library: another process
// (the host's tool) reads 0, 1 and 2 on the sensors' alarm tags.
#include <gtest/gtest.h>

#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "host/pvlink_library.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

TEST(AlarmTags, TheHostReadsEachSensorsStateOnItsAlarmTag) {
    ProgramStateReset state;
    HostSite site;
    PvLink library(site.Library());
    ASSERT_TRUE(library.Loaded());
    const auto tags = Seam<TagLibrary>::Install(&library);
    FakeClock clock;
    RecordingReporter reporter;

    MaxSensorNumber = 3;
    RedimSensors();
    SizeLimits();
    for (long n = 1; n <= 3; ++n) {
        Sensors[n].Enabled = 1;
        SensorLimits[n] = {.Stel = 10, .AlarmTag = static_cast<int32_t>(100 + n)};
    }
    Shifts[1].Running = 1;
    Sensors[1].Stel[1][0] = 2;  // normal
    Sensors[2].Stel[1][0] = 6;  // at or above the 50 % action level: warning
    Sensors[3].Stel[1][0] = 10; // at the limit: alarm
    Alarms_Minute();

    EXPECT_EQ(site.Tessctl({"get", "101"}).out, "0\n");
    EXPECT_EQ(site.Tessctl({"get", "102"}).out, "1\n");
    EXPECT_EQ(site.Tessctl({"get", "103"}).out, "2\n");
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

} // namespace
} // namespace velmora::test
