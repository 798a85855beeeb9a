#include "engine/exposure.h"

#include <algorithm>

#include "runtime/clock.h"
#include "runtime/oledate.h"

namespace velmora {

int64_t MinuteNumber(double date) {
    const int64_t seconds = DateToSeconds(date);
    // Floor division: dates before the origin are negative.
    return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

double MinuteDate(int64_t minute) {
    return static_cast<double>(minute) / 1440.0;
}

ExposureFigures ComputeExposure(const std::vector<MinuteValue>& values, int64_t first, int64_t last) {
    ExposureFigures out;
    if (last < first) return out;
    // An occurrence is never longer than a day; a bad date must not ask for millions of minutes.
    last = std::min(last, first + kMaxExposureMinutes - 1);
    const auto count = static_cast<size_t>(last - first + 1);
    // Each minute of the range: its average, or a gap (zero exposure).
    std::vector<double> minute(count, 0.0);
    std::vector<char> stored(count, 0);
    for (const MinuteValue& v : values) {
        if (v.minute < first || v.minute > last) continue;
        const auto i = static_cast<size_t>(v.minute - first);
        minute[i] = static_cast<double>(v.average);
        stored[i] = 1;
    }
    out.twaSoFar.resize(count);
    out.rollingStel.resize(count);
    double sum = 0;
    bool any = false;
    size_t best = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += minute[i];
        out.minutes += stored[i];
        out.twaSoFar[i] = sum / kTwaMinutes;
        // Summed afresh for every window, so a figure never carries the rounding of the
        // minutes that left it.
        double window = 0;
        for (size_t j = i + 1 > kStelMinutes ? i + 1 - kStelMinutes : 0; j <= i; ++j)
            window += minute[j];
        const double mean = window / kStelMinutes;
        out.rollingStel[i] = mean;
        if (stored[i] || any) {
            // Windows count from the first stored minute on; an earlier window holds only gaps.
            if (!any || mean > out.stel) {
                out.stel = mean;
                best = i;
            }
            any = true;
        }
    }
    out.twa = sum / kTwaMinutes;
    if (any) out.stelEnd = LocalDateAt(RealMinuteStart(first + static_cast<int64_t>(best) + 1));
    return out;
}

} // namespace velmora
