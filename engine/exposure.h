// The standard exposure figures of one sensor over one shift occurrence, from its minute
// history: the 8-hour time-weighted average and the highest 15-minute rolling mean. They
// stand beside the running figures of the minute calculations (whose 8-hour average and
// STEL are exponential averages) and never replace them.
//
// Minutes are real minutes (RealMinute: whole minutes of real time, so the hour the clocks
// go back counts twice and the hour they go forward not at all). How
// minutes without a row count: a minute of the occurrence with no stored average (the
// program was stopped, the sensor had no reading, the store failed) contributes zero
// exposure, both to the TWA sum and to every 15-minute window it lies in. Nothing is
// interpolated: an inspector reading the figure sees what was measured, and a gap can
// only lower a figure, never invent exposure.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// The average of one clock minute as stored.
struct MinuteValue {
    int64_t minute = 0; // the real minute (RealMinute)
    float average = 0;
};

struct ExposureFigures {
    double twa = 0;                  // sum of the minute averages / 480
    int32_t minutes = 0;             // minutes with a stored average
    double stel = 0;                 // highest 15-minute rolling mean (0 when no minute is stored)
    double stelEnd = 0;              // local date value at which that window's last minute is over (0: none)
    std::vector<double> twaSoFar;    // per minute from the first to the last: the TWA up to it
    std::vector<double> rollingStel; // per minute from the first to the last: the window ending there
};

inline constexpr int kTwaMinutes = 480;
inline constexpr int kStelMinutes = 15;
// The longest range the figures are computed over (two days); a longer one is cut there.
inline constexpr int64_t kMaxExposureMinutes = 2 * 1440;

// The whole clock minute a date value lies in (rounded to the second first, so that a
// minute's start computed as n / 1440 never falls into the minute before).
int64_t MinuteNumber(double date);
// The date value of a minute's start.
double MinuteDate(int64_t minute);

// The figures over the minutes first..last (both included). `values` may come in any order
// and hold minutes outside the range (they are ignored); of two values for the same minute
// (a clock set back and the minute stored twice) the later in `values` counts.
//
// The 15-minute windows are 15 consecutive real minutes. One window ends at every minute
// of the range; minutes of a window before `first` count as zero like any gap, so a
// running occurrence has a rolling figure from its first minute on. Of equal highest
// windows the earliest is kept.
ExposureFigures ComputeExposure(const std::vector<MinuteValue>& values, int64_t first, int64_t last);

} // namespace velmora
