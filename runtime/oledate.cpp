/*
 * Converts date values (days since 1899-12-30, time of day as the fraction) to and from whole
 * seconds and builds every calendar operation on that count. DateToSeconds checks the range and
 * rounds, and SplitDate, DateOnly and FormatDate all start from it, so each raises the same error
 * and sees the same rounded second. Calendar days are mapped to and from a 1970-based day count by
 * the two civil-date helpers, shifted by kEpochDays. DateSerial and TimeSerial build the day and
 * the time separately, and MakeDate adds them.
 */
#include "runtime/oledate.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/errors.h"

namespace velmora {

namespace {
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as the last months of the previous year, so the leap day falls at
    // the end of the counted year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kEpochDays = -25569; // 1899-12-30 counted from 1970-01-01

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Two(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}
} // namespace

int64_t DateToSeconds(double date) {
    // No date lies outside the years 100..9999 (and past about 1e14 days the seconds
    // would not even fit the count).
    if (!(date > kFirstDate && date < kDateAfterLast)) throw VbError(kErrOverflow);
    // Non-negative values are plain: 1.5 is 129600 seconds, and llround rounds half a second away
    // from zero.
    if (date >= 0) return std::llround(date * static_cast<double>(kSecondsPerDay));
    const double whole = std::trunc(date);
    // For -1.25 the whole part is -1 and this is 0.25, so the result is -86400 + 21600 = -64800,
    // which is six hours into day -1 and not six hours before it.
    const double frac = whole - date; // time of day, counted forwards
    return static_cast<int64_t>(whole) * kSecondsPerDay +
           std::llround(frac * static_cast<double>(kSecondsPerDay));
}

double SecondsToDate(int64_t seconds) {
    // Splits with a floor rather than C++ truncation, so the remainder is always 0..86399: -64800
    // gives days -1 and rest 21600.
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const double time = static_cast<double>(rest) / static_cast<double>(kSecondsPerDay);
    // A negative day carries its time subtracted, matching DateToSeconds: days -1 with 0.25 gives
    // -1.25, which converts back to -64800.
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

DateParts SplitDate(double date) {
    const int64_t s = DateToSeconds(date);
    int64_t days = s / kSecondsPerDay;
    int64_t rest = s % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    DateParts p;
    CivilFromDays(days + kEpochDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3600);
    p.minute = static_cast<int>(rest / 60 % 60);
    p.second = static_cast<int>(rest % 60);
    // 1899-12-30 was a Saturday (7).
    p.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
    return p;
}

double DateSerial(int year, int month, int day) {
    // Month overflow carries into the year, day overflow into the month, as on the platform.
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Floor division of the zero-based month: month 13 is January of the next year, month 0 is
    // December of the previous year, and month -11 is January of the previous year.
    int64_t y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    int64_t m = ((m0 % 12) + 12) % 12 + 1;
    // Counts from the first of the month and adds day - 1, so day 0 is the last day of the
    // previous month and day 32 spills into the next; DateSerial(1899, 12, 30) is 0.
    const int64_t days = DaysFromCivil(y, m, 1) - kEpochDays + (day - 1);
    return static_cast<double>(days);
}

double TimeSerial(int hour, int minute, int second) {
    // Fields may overflow or be negative, since only the total counts: 25:00:00 is 90000 seconds,
    // which SecondsToDate turns into 1 + 1/24.
    const int64_t s = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    return SecondsToDate(s);
}

double MakeDate(int year, int month, int day, int hour, int minute, int second) {
    return DateSerial(year, month, day) + TimeSerial(hour, minute, second);
}

double DateOnly(double date) {
    const int64_t s = DateToSeconds(date);
    int64_t days = s / kSecondsPerDay;
    if (s % kSecondsPerDay < 0) --days;
    return static_cast<double>(days);
}

std::string FormatDate(double date, const std::string& pattern) {
    const DateParts p = SplitDate(date);
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    // Counts how many characters from i repeat c, ignoring letter case; OR-ing with 0x20
    // lower-cases ASCII letters.
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        // Only the six pattern letters form tokens. Any other character is copied as written, in
        // either case.
        size_t n = (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's') ? run(c) : 0;
        if (n == 0) {
            out += pattern[i++];
            continue;
        }
        switch (c) {
        case 'y':
            out += n >= 3 ? std::to_string(p.year) : Two(p.year % 100);
            break;
        case 'm':
            // A one- or two-letter m run right after an hour token is minutes. Literal characters
            // such as ':' do not clear afterHour, so hh:mm reads minutes, while mmm after an hour
            // is still a month name.
            if (afterHour && n <= 2) {
                out += n == 2 ? Two(p.minute) : std::to_string(p.minute);
            } else if (n >= 4) {
                out += kMonths[p.month - 1];
            } else if (n == 3) {
                out += std::string(kMonths[p.month - 1]).substr(0, 3);
            } else {
                out += n == 2 ? Two(p.month) : std::to_string(p.month);
            }
            break;
        case 'd':
            if (n >= 4)
                out += kDays[p.weekday - 1];
            else if (n == 3)
                out += std::string(kDays[p.weekday - 1]).substr(0, 3);
            else
                out += n == 2 ? Two(p.day) : std::to_string(p.day);
            break;
        case 'h':
            out += n >= 2 ? Two(p.hour) : std::to_string(p.hour);
            break;
        case 'n':
            out += n >= 2 ? Two(p.minute) : std::to_string(p.minute);
            break;
        case 's':
            out += n >= 2 ? Two(p.second) : std::to_string(p.second);
            break;
        }
        // Every token, this m included, resets afterHour, so in hh:mm:mm only the first mm is
        // minutes.
        afterHour = (c == 'h');
        i += n;
    }
    return out;
}

double SystemNowDate() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // localtime_r gives years since 1900 and zero-based months, hence the offsets.
    return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

} // namespace velmora
