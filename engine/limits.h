// Exposure limits per sensor, in the sensor's unit (the general Units). A limit of 0 (or
// less) means the figure has none. The action level is the percentage of a limit at which
// an early warning starts; 0 means no early warning, only the alarm.
#pragma once

#include <cstdint>

#include "runtime/checked.h"

namespace velmora {

inline constexpr int16_t kDefaultActionLevel = 50;

struct SensorLimitsRec {
    float Av8Hr = 0;   // 8-hour average of any running shift
    float Stel = 0;    // current STEL of any running shift
    float Ceiling = 0; // the instantaneous reading
    int16_t ActionLevel = kDefaultActionLevel; // percent
    int32_t AlarmTag = 0; // input tag 1..1024 receiving 0/1/2, anything else = none
    // Oxygen and the like are dangerous when too low: an alarm while the reading is at or
    // below LowLimit, an early warning at or below LowActionLevel (a reading, above the low
    // limit). 0 or less: none. Operators read both off the same gauge as the reading, so
    // they are readings rather than a percentage.
    float LowLimit = 0;
    float LowActionLevel = 0;
    // A second tag that carries 1 while an alarm of the sensor is unacknowledged (a horn
    // until someone acknowledges); anything outside the input tags = none.
    int32_t UnackTag = 0;
};

// 0..MaxSensorNumber, element 0 unused; follows the sensor count (see SizeLimits).
extern CheckedVector<SensorLimitsRec> SensorLimits;

// Sizes SensorLimits to 0..MaxSensorNumber: new sensors start with no limits, limits of
// sensors beyond the last are dropped. Allocates only when the count changes.
void SizeLimits();

// No limits for any sensor (program start).
void ResetLimits();

// The longest an alarm may be shelved, in hours (a site setting, default 8). The stored
// setting is kept as read; MaxShelveHours() gives it bounded to 1..kMaxShelveHoursBound so a
// damaged value can neither forbid shelving nor hold an alarm for months.
inline constexpr int kDefaultMaxShelveHours = 8;
inline constexpr int kMaxShelveHoursBound = 24 * 7;
extern int32_t MaxShelveHoursSetting;
int MaxShelveHours();

} // namespace velmora
