// Local wall-clock time and the real instant under real time zones: the hour the clocks go
// back shows each local time twice, the hour they go forward not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/clock.h"
#include "runtime/oledate.h"

namespace velmora {
namespace {

TEST(ClockZones, LocalTimesAroundTheChangesMapToTheirRealInstants) {
    struct Case {
        const char* zone;
        double local;
        int64_t first, later; // the real instants (UTC seconds) that show it
        const char* firstName;
        const char* laterName;
        double shown; // what the clock shows at those instants
    };
    // 2026-10-25 01:10 UTC is 1792890600.
    const int64_t t = 1792890600;
    const Case cases[] = {
        // Berlin goes back from 03:00 CEST to 02:00 CET (01:00 UTC): 02:10 is shown twice.
        {"Europe/Berlin", MakeDate(2026, 10, 25, 2, 10), t - 3600, t, "CEST", "CET", MakeDate(2026, 10, 25, 2, 10)},
        {"Europe/Berlin", MakeDate(2026, 10, 25, 3, 10), t + 3600, t + 3600, "CET", "CET", MakeDate(2026, 10, 25, 3, 10)},
        // New York goes back from 02:00 EDT to 01:00 EST (06:00 UTC) on 1 November.
        {"America/New_York", MakeDate(2026, 11, 1, 1, 10), 1793509800, 1793513400, "EDT", "EST", MakeDate(2026, 11, 1, 1, 10)},
        // Berlin skips 02:00-03:00 on 29 March: 02:30 does not exist and reads as 03:30 CEST.
        {"Europe/Berlin", MakeDate(2026, 3, 29, 2, 30), 1774747800, 1774747800, "CEST", "CEST", MakeDate(2026, 3, 29, 3, 30)},
        {"UTC", MakeDate(2026, 10, 25, 1, 10), t, t, "UTC", "UTC", MakeDate(2026, 10, 25, 1, 10)},
    };
    const std::string old = std::getenv("TZ") ? std::getenv("TZ") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + FormatDate(c.local, "yyyy-mm-dd hh:nn"));
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(UtcOfLocal(c.local, false), c.first);
        EXPECT_EQ(UtcOfLocal(c.local, true), c.later);
        EXPECT_EQ(ZoneNameAt(c.first), c.firstName);
        EXPECT_EQ(ZoneNameAt(c.later), c.laterName);
        EXPECT_EQ(DateToSeconds(LocalDateAt(c.first)), DateToSeconds(c.shown));
        EXPECT_EQ(DateToSeconds(LocalDateAt(c.later)), DateToSeconds(c.shown));
        // Real minutes are consecutive through the change, whatever the wall clock shows.
        EXPECT_EQ(RealMinute(c.later) - RealMinute(c.first), (c.later - c.first) / 60);
        EXPECT_EQ(RealMinuteStart(RealMinute(c.first + 59)), c.first);
    }
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_EQ(UtcOffsetAt(t - 3600), 120);
    EXPECT_EQ(UtcOffsetAt(t), 60);
    // A real minute counts from the date origin in UTC: under UTC it is the local minute.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(RealMinute(t), static_cast<int64_t>(DateToSeconds(MakeDate(2026, 10, 25, 1, 10)) / 60));
    if (old.empty())
        unsetenv("TZ");
    else
        setenv("TZ", old.c_str(), 1);
    tzset();
}

} // namespace
} // namespace velmora
