/*
 * Builds the trend window's model for one sensor over one shift occurrence. LoadTrendSeries finds
 * the occurrence with ShownOccurrence, reads that occurrence's minute rows from the store and
 * passes them to BuildTrendSeries. BuildTrendSeries fills the minute-average line, takes the
 * TWA-so-far and rolling-STEL lines from ComputeExposure, and recomputes the two exponential lines
 * with ExponentialLine. The TrendSeries methods then map between local dates and real-minute
 * indices and render the hover and summary texts. NiceTicks chooses the value axis from Highest.
 */
#include "views/trend_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/minute_history.h"
#include "engine/engine.h"
#include "engine/limits.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Times of day in whole seconds, as the run control compares them.
int64_t Seconds(double time) {
    return DateToSeconds(time);
}

std::string ValueOrNone(double v, const std::string& units) {
    // NaN marks a missing value and is shown as "-".
    if (std::isnan(v)) return "-";
    return FormatValue(static_cast<float>(v)) + units;
}

// One exponential average over the stored minutes, stepped by the minute calculations'
// own step. Before the first stored minute there is no figure; a minute without a row
// leaves the figure as it was.
std::vector<double> ExponentialLine(const std::vector<double>& minute, float window) {
    // Worked example with window 15: minutes NaN, 3, NaN give NaN, then ExponentialStep(0, 3, 15),
    // then that same value held.
    std::vector<double> out(minute.size(), kNone);
    float x = 0;
    bool started = false;
    for (size_t i = 0; i < minute.size(); ++i) {
        if (!std::isnan(minute[i])) {
            x = ExponentialStep(x, static_cast<float>(minute[i]), window);
            started = true;
        }
        if (started) out[i] = x;
    }
    return out;
}

} // namespace

TrendOccurrence ShownOccurrence(int16_t shift, double now) {
    TrendOccurrence o;
    // Any shift outside 1..4 gives start 0, meaning no occurrence.
    if (shift < 1 || shift > 4) return o;
    const ShiftRec& s = Shifts[shift];
    // A running shift uses the run control's own start and stop, not times rebuilt from the times
    // of day.
    if (s.Running == 1 && s.StartTime != 0) return {s.StartTime, s.StopTime};
    const int64_t start = Seconds(s.Start);
    const int64_t stop = Seconds(s.Stop);
    // Equal start and stop times of day describe no shift.
    if (start == stop) return o;
    // The occurrences that began today and yesterday; the later one that has begun.
    const double today = DateOnly(now);
    const int64_t clock = Seconds(now);
    // Yesterday's occurrence is tried first and today's second, so today's replaces it once it has
    // begun. A shift whose start is later than its stop ends the next day: for 22:00 to 06:00 at
    // 03:00, today's 22:00 has not begun, so yesterday's 22:00 to today's 06:00 is shown.
    for (double day : {today - 1, today}) {
        const double begin = day + s.Start;
        const double end = day + s.Stop + (start > stop ? 1 : 0);
        if (Seconds(begin) <= clock) o = {begin, end};
    }
    return o;
}

long TrendSeries::IndexAt(double date) const {
    // The local date goes through UTC to a real minute. Anything before first or at first +
    // Count() and beyond gives -1.
    const int64_t m = RealMinute(UtcOfLocal(date));
    if (m < first || m >= first + static_cast<int64_t>(Count())) return -1;
    return static_cast<long>(m - first);
}

double TrendSeries::MinuteAt(size_t index) const {
    return LocalDateAt(RealMinuteStart(first + static_cast<int64_t>(index)));
}

std::string TrendSeries::MinuteText(int64_t minute) {
    const int64_t utc = RealMinuteStart(minute);
    const double local = LocalDateAt(utc);
    std::string text = FormatDate(local, "hh:nn");
    // The zone name is added only where the local time maps to two UTC instants, which tells the
    // two passes of the repeated hour apart.
    if (UtcOfLocal(local, false) != UtcOfLocal(local, true)) text += " " + ZoneNameAt(utc);
    return text;
}

double TrendSeries::Highest() const {
    // Starting at 0 makes the result never negative, and it is 0 for a model with no values and no
    // limits.
    double top = 0;
    for (const TrendLine& line : lines)
        for (double v : line.values)
            if (!std::isnan(v)) top = std::max(top, v);
    for (const TrendLimit& l : limits)
        top = std::max(top, l.value);
    return top;
}

std::string TrendSeries::ValueText(size_t index) const {
    // An index outside the counted minutes gives an empty text.
    if (index >= Count()) return {};
    const std::string u = units.empty() ? std::string() : " " + units;
    std::string text = MinuteText(first + static_cast<int64_t>(index)) + "  ";
    const double avg = lines[kLineMinuteAverage].values[index];
    text += std::isnan(avg) ? std::string("Minute average: no reading") : "Minute average " + ValueOrNone(avg, u);
    // Every line from kLineTwaSoFar on is named by its legend text.
    for (size_t k = kLineTwaSoFar; k < lines.size(); ++k)
        text += "; " + lines[k].name + " " + ValueOrNone(lines[k].values[index], u);
    return text;
}

std::string TrendSeries::Summary() const {
    const std::string u = units.empty() ? std::string() : " " + units;
    // An empty model says so instead of calling ValueText with Count() - 1, which would wrap
    // around.
    std::string text = Count() == 0 ? std::string("No minutes stored yet") : "Latest " + ValueText(Count() - 1);
    text += ". Limits: ";
    if (limits.empty()) text += "none";
    for (size_t i = 0; i < limits.size(); ++i)
        text += (i ? ", " : "") + limits[i].name + " " + ValueOrNone(limits[i].value, u);
    return text + ".";
}

TrendSeries BuildTrendSeries(int16_t sensor, int16_t shift, const TrendOccurrence& occurrence,
                             const std::vector<MinuteValue>& rows, double now) {
    TrendSeries t;
    t.sensor = sensor;
    t.shift = shift;
    t.occurrence = occurrence;
    Step("BuildTrendSeries", [&] {
        // The name is read only for sensors 1..MaxSensorNumber, and the limits only up to
        // SensorLimits.Upper(). Any other number leaves them empty.
        if (sensor >= 1 && sensor <= MaxSensorNumber) t.sensorName = Sensors[sensor].Name;
        t.units = GeneralSetup.Units;
    });
    t.lines = {{"Minute average", {}},
               {"8-h TWA so far (sum/480)", {}},
               {"15-min rolling mean", {}},
               {"8-h exponential average (weight 1/480)", {}},
               {"Exponential STEL (weight 1/15)", {}}};
    Step("BuildTrendSeries", [&] {
        if (sensor >= 1 && sensor <= SensorLimits.Upper()) {
            const SensorLimitsRec& l = SensorLimits[sensor];
            // Only positive limits are drawn, in this fixed order.
            if (l.Av8Hr > 0) t.limits.push_back({"8-h limit", l.Av8Hr});
            if (l.Stel > 0) t.limits.push_back({"STEL limit", l.Stel});
            if (l.Ceiling > 0) t.limits.push_back({"Ceiling", l.Ceiling});
            if (l.LowLimit > 0) t.limits.push_back({"Low limit", l.LowLimit});
        }
    });
    // Without an occurrence, the model keeps its names and limits but has no minutes: last stays
    // -1 and Count() is 0.
    if (occurrence.start == 0) return t;
    t.first = FirstRealMinute(occurrence.start);
    // The span is capped at kMaxExposureMinutes minutes from the first.
    t.last = std::min(LastRealMinute(occurrence.stop), t.first + kMaxExposureMinutes - 1);
    // The minute in progress is not stored yet. `now` is the clock's when it is the time
    // the clock shows, so the second pass of a repeated hour is not taken for the first.
    int64_t nowUtc = 0;
    Step("BuildTrendSeries", [&] {
        const ClockReading reading = ReadClock();
        nowUtc = DateToSeconds(reading.local) == DateToSeconds(now) ? reading.utc : UtcOfLocal(now);
    });
    // The minute in progress is left out, so the last shown minute is at most the one before now.
    const int64_t shownLast = std::min(t.last, RealMinute(nowUtc) - 1);
    // Before the first minute has ended, every line stays empty.
    if (shownLast < t.first) return t;
    const auto count = static_cast<size_t>(shownLast - t.first + 1);

    std::vector<double>& minute = t.lines[kLineMinuteAverage].values;
    // Minutes without a row stay NaN and rows outside the span are dropped. For two rows of the
    // same minute, the later one in the vector wins.
    minute.assign(count, kNone);
    for (const MinuteValue& v : rows)
        if (v.minute >= t.first && v.minute <= shownLast)
            minute[static_cast<size_t>(v.minute - t.first)] = static_cast<double>(v.average);

    t.figures = ComputeExposure(rows, t.first, shownLast);
    t.lines[kLineTwaSoFar].values = t.figures.twaSoFar;
    t.lines[kLineRollingStel].values = t.figures.rollingStel;
    // Windows of 480 and 15 minutes match the two exponential lines' legends.
    t.lines[kLineExpAverage].values = ExponentialLine(minute, 480.0f);
    t.lines[kLineExpStel].values = ExponentialLine(minute, 15.0f);
    return t;
}

TrendSeries LoadTrendSeries(int16_t sensor, int16_t shift, double now, const char* proc) {
    const TrendOccurrence o = ShownOccurrence(shift, now);
    std::vector<MinuteValue> rows;
    // With sensor 0 or no occurrence nothing is read, and the model is built from no rows.
    if (o.start != 0 && sensor > 0) {
        try {
            rows = LoadMinuteHistory(sensor, o.start, FirstRealMinute(o.start), LastRealMinute(o.stop));
        } catch (const VbError& e) {
            // A month nothing was stored in yet has no file: no minutes, nothing wrong.
            if (e.Number() != kErrCouldntFindFile) Step(proc, [&e] { throw e; });
        }
    }
    return BuildTrendSeries(sensor, shift, o, rows, now);
}

std::vector<double> NiceTicks(double top, int most) {
    // A top that is not positive (NaN included) becomes 1, and a most below 1 becomes 1.
    if (!(top > 0) || most < 1) top = 1;
    most = std::max(most, 1);
    const double rough = top / most;
    // Worked example: top 73 and most 5 give rough 14.6 and power 10. Step 10 reaches only 50, so
    // the step becomes 20, and the ticks are 0, 20, 40, 60, 80.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * power;
        if (step * most >= top) break;
    }
    std::vector<double> ticks;
    // The loop stops at the first tick at or above top. most + 1 only bounds the number of passes.
    for (int i = 0; i <= most + 1; ++i) {
        ticks.push_back(step * i);
        if (step * i >= top) break;
    }
    return ticks;
}

} // namespace velmora
