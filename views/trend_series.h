// What the trend window draws, as plain data: one sensor over one shift occurrence,
// minute by minute, from the minute history in the store. The chart, the hover line, the
// accessible summary and the printed page all read this model; none of them computes.
//
// The exponential figures (the running 8-hour average and STEL the minute calculations
// keep) are not stored per minute. They are recomputed here from the stored minute
// averages with the calculations' own single-precision steps, starting from zero at the
// occurrence's start and holding their value over a minute without a row (the
// calculations skip a minute without a reading in the same way). Both therefore agree to
// the last digit whenever every minute the calculations folded in was stored; a minute
// whose store failed is missing from the history and from the recomputed line alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/exposure.h"

namespace velmora {

// One shift occurrence shown by the trend.
struct TrendOccurrence {
    double start = 0; // date values; start 0: none (no such shift, or it is not configured)
    double stop = 0;
};

// The occurrence of shift `shift` the trend shows at `now`: the running one (as the run
// control set it), else the latest that has started (the one that ended last), from the
// shift's times of day.
TrendOccurrence ShownOccurrence(int16_t shift, double now);

// A line over the minutes of the occurrence; NaN where it has no value.
struct TrendLine {
    std::string name; // legend text, saying which method gives the figure
    std::vector<double> values;
};

// A limit of the sensor drawn across the chart.
struct TrendLimit {
    std::string name;
    double value = 0;
};

enum TrendLineIndex : size_t {
    kLineMinuteAverage = 0,
    kLineTwaSoFar,
    kLineRollingStel,
    kLineExpAverage,
    kLineExpStel,
    kTrendLineCount
};

struct TrendSeries {
    int16_t sensor = 0;
    int16_t shift = 0;
    std::string sensorName;
    std::string units;
    TrendOccurrence occurrence;
    // Real minutes (RealMinute), so the hour the clocks go back is drawn twice, in order.
    int64_t first = 0; // the occurrence's start minute
    int64_t last = -1; // its stop minute (the stop minute still belongs to the shift)
    // Every line has one value per minute first .. first + Count() - 1: the minutes the
    // store can have written so far (up to the stop minute, and before the minute in
    // progress).
    std::vector<TrendLine> lines;
    std::vector<TrendLimit> limits; // only the limits the sensor has
    ExposureFigures figures;        // over the same minutes

    size_t Count() const { return lines.empty() ? 0 : lines[0].values.size(); }
    // The minute index of a local date value (its first pass, where the clocks went back),
    // or -1 outside the counted minutes.
    long IndexAt(double date) const;
    // The local start of the minute at `index`.
    double MinuteAt(size_t index) const;
    // "hh:nn" of a real minute in local time; in the hour the clocks go back, with the
    // zone's name that says which pass it is ("02:10 CEST", "02:10 CET").
    static std::string MinuteText(int64_t minute);
    // The highest value of any line or limit (0 when there is none).
    double Highest() const;

    // "14:07  Minute average 1.23 ppb; 8-h TWA so far ..." for the minute at `index`
    // (values with the configured decimals; "no reading" for a minute without a row).
    std::string ValueText(size_t index) const;
    // The latest minute's values and the limits, for screen readers and the printed heading.
    std::string Summary() const;
};

// The model from stored minutes (any order; minutes outside the occurrence ignored), the
// sensor's limits in the sensor's unit (0: none) and the clock.
TrendSeries BuildTrendSeries(int16_t sensor, int16_t shift, const TrendOccurrence& occurrence,
                             const std::vector<MinuteValue>& rows, double now);

// The model of `sensor` and `shift` at `now`, read from the store. A month without a file
// has no minutes; other failures are reported under `proc` and give what was read.
TrendSeries LoadTrendSeries(int16_t sensor, int16_t shift, double now, const char* proc);

// Tick values 0, step, 2 step, ... up to the first at or above `top`, the step 1, 2 or 5
// times a power of ten, at most `most` steps.
std::vector<double> NiceTicks(double top, int most);

} // namespace velmora
