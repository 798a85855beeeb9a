/*
 * Checks that UtcOffsetOf gives the zone's offset for an OLE date, and that the stamp helpers
 * print it. The optional instant only chooses between the two passes of a wall time repeated when
 * clocks go back. Each case runs under its own time zone.
 */
#include <gtest/gtest.h>

#include <optional>

#include "runtime/oledate.h"
#include "runtime/utc_offset.h"
#include "tests/fakes/time_zone.h"

namespace velmora::test {
namespace {

TEST(UtcOffset, FollowsTheZoneAndPicksThePassOfTheRepeatedHour) {
    // When instant is present, it chooses which pass of a repeated wall time is meant; when it is
    // empty, no moment is known.
    struct Case {
        const char* zone;
        double date;
        std::optional<int64_t> instant;
        const char* stamp;
    };
    const Case cases[] = {
        {"Europe/Berlin", MakeDate(2026, 10, 25, 1, 59, 59), {}, "2026-10-25 01:59:59 +0200"},
        // 02:10 twice: the instant decides; without one the first pass (summer time).
        {"Europe/Berlin", MakeDate(2026, 10, 25, 2, 10, 0), 1792887000, "2026-10-25 02:10:00 +0200"},
        {"Europe/Berlin", MakeDate(2026, 10, 25, 2, 10, 0), 1792890600, "2026-10-25 02:10:00 +0100"},
        {"Europe/Berlin", MakeDate(2026, 10, 25, 2, 10, 0), {}, "2026-10-25 02:10:00 +0200"},
        {"Europe/Berlin", MakeDate(2026, 10, 25, 3, 0, 0), {}, "2026-10-25 03:00:00 +0100"},
        // An instant never moves a time that happens once.
        {"Europe/Berlin", MakeDate(2026, 10, 25, 4, 0, 0), 1792887000, "2026-10-25 04:00:00 +0100"},
        {"America/New_York", MakeDate(2026, 11, 1, 1, 30, 0), {}, "2026-11-01 01:30:00 -0400"},
        {"America/New_York", MakeDate(2026, 11, 1, 1, 30, 0), 1793514600, "2026-11-01 01:30:00 -0500"},
        {"Asia/Kolkata", MakeDate(2026, 1, 1, 12, 0, 0), {}, "2026-01-01 12:00:00 +0530"},
        {"UTC", MakeDate(2004, 3, 5, 7, 0, 0), {}, "2004-03-05 07:00:00 +0000"},
    };
    for (const Case& c : cases) {
        // Every case shares the single EXPECT below, so the trace names the zone and the expected
        // stamp of whichever case fails.
        SCOPED_TRACE(std::string(c.zone) + " " + c.stamp);
        // The object is destroyed at the end of each pass, so each case runs under its own zone
        // only.
        const ScopedTimeZone zone(c.zone);
        // The same date goes to both calls, so the wall time in the stamp never changes; only the
        // offset suffix differs between the passes.
        EXPECT_EQ(StampWithOffset(c.date, UtcOffsetOf(c.date, c.instant)), c.stamp);
    }
}

TEST(UtcOffset, IsoStampsCarryTheOffsetWithAColon) {
    EXPECT_EQ(IsoStampWithOffset(MakeDate(2026, 10, 25, 2, 10, 0), 3600), "2026-10-25T02:10:00+01:00");
    EXPECT_EQ(IsoStampWithOffset(MakeDate(2026, 11, 1, 1, 30, 0), -5 * 3600), "2026-11-01T01:30:00-05:00");
    // A date of 0 gives an empty string, not a stamp.
    EXPECT_EQ(IsoStampWithOffset(0, 3600), "");
}

} // namespace
} // namespace velmora::test
