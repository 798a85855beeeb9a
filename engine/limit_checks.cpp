/*
 * Builds the texts that refuse a low action level or an unacknowledged-alarm tag, with "" meaning
 * the setting is allowed. Each check returns the first conflict it finds. UnackTagProblem reads
 * the global Sensors and SensorLimits tables directly, so it reflects whatever they hold at the
 * time of the call.
 */
#include "engine/limit_checks.h"

#include <algorithm>
#include <charconv>

#include "engine/limits.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"

namespace velmora {

namespace {

// The shortest text that reads back as the same single: the low limit as it was typed.
std::string Shortest(float v) {
    char buf[32];
    // std::to_chars with no precision gives the shortest text that reads back to the same float,
    // so 19.5f shows as "19.5" rather than the "19.500000" that std::to_string gives. On failure
    // the result is "".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

std::string SensorNamed(int m) {
    std::string who = "sensor " + std::to_string(m);
    // The quoted name is added only when m indexes Sensors and the name is set; otherwise the text
    // is just "sensor 7".
    if (m >= 0 && m <= Sensors.Upper() && !Sensors[m].Name.empty()) who += " \"" + Sensors[m].Name + "\"";
    return who;
}

} // namespace

std::string LowActionLevelProblem(float lowLimit, float lowActionLevel) {
    // The negated comparisons also treat NaN as "none". An equal pair is refused: a limit of 19.5
    // with an action level of 19.5 fails the final test and gets the message.
    if (!(lowLimit > 0) || !(lowActionLevel > 0) || lowActionLevel > lowLimit) return {};
    return "is not above the low limit (" + Shortest(lowLimit) + ")";
}

std::string UnackTagProblem(int16_t n, int32_t tag) {
    if (tag == 0) return {};
    if (!IsInputTag(tag))
        return "is no input tag (" + std::to_string(kFirstInputTag) + " to " + std::to_string(kLastInputTag) + ")";
    // The range guard is needed because n comes from the caller and may lie outside SensorLimits.
    if (n >= 0 && n <= SensorLimits.Upper() && SensorLimits[n].AlarmTag == tag) return "is the sensor's own alarm tag";
    // The bound stays within Sensors even when it is sized differently from MaxSensorNumber.
    const long last = std::min<long>(Sensors.Upper(), MaxSensorNumber);
    for (int m = 1; m <= last; ++m) {
        const SensorRec& s = Sensors[m];
        // Sensor n itself is walked too, so its own reading, average and STEL tags are refused.
        const std::string who = m == n ? std::string("this sensor") : SensorNamed(m);
        if (s.ValueTag == tag) return "is the reading tag of " + who;
        for (int k = 1; k <= 4; ++k) {
            if (s.AvTag[k] == tag)
                return "receives the 8-hour average of " + who + " (shift " + std::to_string(k) + ")";
            if (s.StelTag[k] == tag) return "receives the STEL of " + who + " (shift " + std::to_string(k) + ")";
        }
        // Sensor n's alarm tag was already checked above, and a sensor beyond SensorLimits has no
        // limits to compare.
        if (m == n || m > SensorLimits.Upper()) continue;
        if (SensorLimits[m].AlarmTag == tag) return "is the alarm tag of " + who;
        if (SensorLimits[m].UnackTag == tag) return "is the unacknowledged-alarm tag of " + who;
    }
    return {};
}

} // namespace velmora
