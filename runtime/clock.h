// "now" for the whole program. The application uses the system clock; tests install a
// fake that is set and advanced by hand, so a whole shift runs in milliseconds.
//
// Two times come from one reading: the real instant (seconds since 1970-01-01 00:00 UTC),
// which never repeats, and the local wall-clock time the operator sees, which repeats an
// hour once a year when the clocks go back. Minutes are filed by the real instant; the
// records' dates and every text show local time.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/seam.h"

namespace velmora {

struct ClockReading {
    int64_t utc = 0;  // seconds since 1970-01-01 00:00 UTC
    double local = 0; // the local date and time as a date value (whole seconds)
};

class Clock {
  public:
    virtual ~Clock() = default;
    // The current local date and time as a date value (whole seconds).
    virtual double Now() const = 0;
    // The real instant and its local time from one reading. A clock that only knows local
    // time (a test's) takes the first real instant that shows it.
    virtual ClockReading Read() const;
};

// The default is the system clock.
template <> Clock& Seam<Clock>::Default();

inline double Now() {
    return Seam<Clock>::Get().Now();
}
inline ClockReading ReadClock() {
    return Seam<Clock>::Get().Read();
}

// Conversions under the process's time zone (TZ, else the system's).
// The local wall-clock time of a real instant, as a date value.
double LocalDateAt(int64_t utc);
// Minutes east of UTC in force at a real instant.
int UtcOffsetAt(int64_t utc);
// The zone's short name at a real instant ("CET", "EDT"); "UTC+hh:mm" when it has none.
std::string ZoneNameAt(int64_t utc);
// The real instant a local date value shows (rounded to the second). In the hour the
// clocks go back a local time is shown twice: `later` picks the second pass, else the
// first. A local time that does not exist (the hour skipped when they go forward) is read
// with the offset before the change, which lands after the gap.
int64_t UtcOfLocal(double local, bool later = false);

// A real minute: whole minutes since 1899-12-30 00:00 UTC, so that it counts on the same
// origin as the date values (under UTC it is the local minute number).
int64_t RealMinute(int64_t utc);
// The real instant at which a real minute starts.
int64_t RealMinuteStart(int64_t minute);

} // namespace velmora
