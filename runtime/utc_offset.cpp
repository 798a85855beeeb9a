#include "runtime/utc_offset.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "runtime/clock.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

struct Candidate {
    std::time_t instant;
    long offset;
};

std::tm WallTime(const DateParts& p, int isdst) {
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_isdst = isdst;
    return tm;
}

bool SameWallTime(const std::tm& a, const DateParts& p) {
    return a.tm_year == p.year - 1900 && a.tm_mon == p.month - 1 && a.tm_mday == p.day && a.tm_hour == p.hour &&
           a.tm_min == p.minute && a.tm_sec == p.second;
}

// The instants at which the local clock shows `p`: none, one, or two in the repeated hour.
// mktime is asked once as standard and once as summer time; an answer counts only when
// the clock really shows `p` at it.
std::vector<Candidate> InstantsOf(const DateParts& p) {
    std::vector<Candidate> found;
    for (int isdst : {1, 0}) {
        std::tm tm = WallTime(p, isdst);
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) continue;
        std::tm back{};
        if (!localtime_r(&t, &back) || !SameWallTime(back, p)) continue;
        bool seen = false;
        for (const Candidate& c : found)
            seen = seen || c.instant == t;
        if (!seen) found.push_back({t, back.tm_gmtoff});
    }
    return found;
}

} // namespace

int UtcOffsetOf(double date, std::optional<int64_t> instant) {
    tzset();
    const DateParts p = SplitDate(date);
    const std::vector<Candidate> found = InstantsOf(p);
    if (found.empty()) {
        std::tm tm = WallTime(p, -1);
        const std::time_t t = std::mktime(&tm);
        std::tm back{};
        return t != static_cast<std::time_t>(-1) && localtime_r(&t, &back) ? static_cast<int>(back.tm_gmtoff) : 0;
    }
    const Candidate* pick = &found[0];
    for (const Candidate& c : found) {
        if (instant ? std::llabs(c.instant - *instant) < std::llabs(pick->instant - *instant)
                    : c.instant < pick->instant)
            pick = &c;
    }
    return static_cast<int>(pick->offset);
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
