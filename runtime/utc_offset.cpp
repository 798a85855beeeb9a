#include "runtime/utc_offset.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/oledate.h"

namespace velmora {

int UtcOffsetOf(double date, std::optional<int64_t> instant) {
    // The clock's own reading of a local time, so a stamp and the minute history never
    // disagree on which pass of the repeated hour a time was.
    const int64_t first = UtcOfLocal(date, false);
    int64_t pick = first;
    if (instant) {
        const int64_t later = UtcOfLocal(date, true);
        if (std::llabs(later - *instant) < std::llabs(first - *instant)) pick = later;
    }
    return UtcOffsetAt(pick) * 60;
}

int LiveUtcOffset(double date) {
    // The program's clock gives the instant with the time it shows, so the pass is known
    // whenever `date` is (about) now, under a test's clock as under the system's.
    const ClockReading now = ReadClock();
    // Minutes apart: a stamp of another time says nothing of the pass.
    if (std::llabs(DateToSeconds(now.local) - DateToSeconds(date)) > 300) return UtcOffsetOf(date);
    return UtcOffsetOf(date, now.utc);
}

std::string OffsetText(int seconds, bool colon) {
    const int minutes = std::abs(seconds) / 60;
    char text[16];
    std::snprintf(text, sizeof text, colon ? "%c%02d:%02d" : "%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::string StampWithOffset(double date, int offsetSeconds) {
    return FormatDate(date, "yyyy-mm-dd hh:nn:ss") + " " + OffsetText(offsetSeconds);
}

std::string IsoStampWithOffset(double date, int offsetSeconds) {
    if (date == 0) return {};
    return FormatDate(date, "yyyy-mm-dd") + "T" + FormatDate(date, "hh:nn:ss") + OffsetText(offsetSeconds, true);
}

} // namespace velmora
