// Date values: days since 1899-12-30 00:00 local time, time of day as the fraction.
// Splitting into calendar fields first rounds to the whole second, so 22:00 stored as
// 0.91666... reads 22:00:00 and never 21:59:59.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7; // 1 = Sunday .. 7 = Saturday
};

// Whole seconds since 1899-12-30 00:00 (rounded half away from zero), the basis of every
// split. Negative date values count the time of day forwards from the day, as the
// platform does: -1.25 is 1899-12-29 06:00.
// The platform's dates lie strictly between these two values (the years 100..9999; a
// negative value's day is its whole part). Any other value raises Overflow (6) here and
// in everything that splits or formats a date.
inline constexpr double kFirstDate = -657435.0;
inline constexpr double kDateAfterLast = 2958466.0;
int64_t DateToSeconds(double date);
double SecondsToDate(int64_t seconds);

DateParts SplitDate(double date);
double DateSerial(int year, int month, int day); // month and day may overflow, as on the platform
double TimeSerial(int hour, int minute, int second);
double MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Fields of a date value (after rounding to seconds).
inline int Year(double d) {
    return SplitDate(d).year;
}
inline int Month(double d) {
    return SplitDate(d).month;
}
inline int Day(double d) {
    return SplitDate(d).day;
}
inline int Hour(double d) {
    return SplitDate(d).hour;
}
inline int Minute(double d) {
    return SplitDate(d).minute;
}
inline int Second(double d) {
    return SplitDate(d).second;
}

// The date part of a date value (midnight of its day).
double DateOnly(double date);

// Format with a small fixed pattern language, English names whatever the locale:
//   yyyy yy mmmm mmm mm (month) dd d hh h nn (minute) ss, and "mm" right after hh/h is minutes.
//   Everything else is copied. Examples: "mmm dd, yyyy. hh:mm" -> "Mar 05, 2004. 14:07",
//   "dd/mm/yy hh:mm:ss" -> "05/03/04 14:07:09", "yyyy_mm" -> "2004_03".
std::string FormatDate(double date, const std::string& pattern);

// The local wall-clock time now, as a date value (whole milliseconds).
double SystemNowDate();

} // namespace velmora
