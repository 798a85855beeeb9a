/*
 * Provides the system clock and the conversions between real instants (seconds since 1970 UTC) and
 * local date values, all through localtime_r and mktime under the process's time zone. SystemClock
 * reads the system time once and derives the local date from that same second. The base
 * Clock::Read works the other way, for clocks that only know local time, through UtcOfLocal. Real
 * minutes count from the date values' origin, so RealMinute and RealMinuteStart undo each other.
 */
#include "runtime/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "runtime/oledate.h"

namespace velmora {

namespace {
// Adding this to a Unix time gives seconds since the date values' origin.
constexpr int64_t kOriginSeconds = 25569LL * 86400; // 1899-12-30 .. 1970-01-01

class SystemClock final : public Clock {
  public:
    double Now() const override { return Read().local; }
    ClockReading Read() const override {
        const auto now = std::chrono::system_clock::now();
        // Cut to a whole second first, so utc and the local date describe the same second.
        const int64_t utc = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
        return {utc, LocalDateAt(utc)};
    }
};

std::tm LocalFields(int64_t utc) {
    const auto t = static_cast<std::time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Rounds toward minus infinity: FloorDiv(-1, 60) is -1 where -1 / 60 gives 0, so a second just
// before the origin falls in the minute before it.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

ClockReading Clock::Read() const {
    const double local = Now();
    return {UtcOfLocal(local), local};
}

template <> Clock& Seam<Clock>::Default() {
    static SystemClock clock;
    return clock;
}

double LocalDateAt(int64_t utc) {
    const std::tm tm = LocalFields(utc);
    return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int UtcOffsetAt(int64_t utc) {
    // tm_gmtoff is in seconds east of UTC; 3600 gives 60.
    return static_cast<int>(LocalFields(utc).tm_gmtoff / 60);
}

std::string ZoneNameAt(int64_t utc) {
    const std::tm tm = LocalFields(utc);
    // Names that start with a sign are bare offsets such as "+03". These and empty names are
    // replaced by the computed form; an offset of -330 minutes gives "UTC-05:30".
    if (tm.tm_zone != nullptr && tm.tm_zone[0] != '\0' && tm.tm_zone[0] != '+' && tm.tm_zone[0] != '-')
        return tm.tm_zone;
    const long off = tm.tm_gmtoff / 60;
    char text[24];
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", off < 0 ? '-' : '+', (off < 0 ? -off : off) / 60,
                  (off < 0 ? -off : off) % 60);
    return text;
}

int64_t UtcOfLocal(double local, bool later) {
    const DateParts p = SplitDate(local);
    // Both readings of the wall-clock fields, with and without summer time; each that
    // shows the same fields again is a real instant of that local time.
    int64_t found[2] = {0, 0};
    int count = 0;
    int64_t fallback = 0;
    for (int dst : {1, 0}) {
        std::tm tm{};
        tm.tm_year = p.year - 1900;
        tm.tm_mon = p.month - 1;
        tm.tm_mday = p.day;
        tm.tm_hour = p.hour;
        tm.tm_min = p.minute;
        tm.tm_sec = p.second;
        tm.tm_isdst = dst;
        const int64_t utc = static_cast<int64_t>(std::mktime(&tm));
        const std::tm back = LocalFields(utc);
        if (back.tm_year == p.year - 1900 && back.tm_mon == p.month - 1 && back.tm_mday == p.day &&
            back.tm_hour == p.hour && back.tm_min == p.minute && back.tm_sec == p.second) {
            // The second test drops a duplicate when both readings land on the same instant, as
            // they do away from any clock change.
            if (count == 0 || found[0] != utc) found[count++] = utc;
        }
        // Ends as the larger of the two mktime results, which inside a skipped hour is the one
        // after the gap.
        fallback = dst == 1 || utc > fallback ? utc : fallback;
    }
    if (count == 0) return fallback; // in the skipped hour: after the gap
    if (count == 1) return found[0];
    // Two distinct matches come only from the repeated hour.
    return later ? std::max(found[0], found[1]) : std::min(found[0], found[1]);
}

int64_t RealMinute(int64_t utc) {
    return FloorDiv(utc + kOriginSeconds, 60);
}

// RealMinute(RealMinuteStart(m)) gives m back.
int64_t RealMinuteStart(int64_t minute) {
    return minute * 60 - kOriginSeconds;
}

} // namespace velmora
