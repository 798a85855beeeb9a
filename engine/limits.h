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
};

// 0..MaxSensorNumber, element 0 unused; follows the sensor count (see SizeLimits).
extern CheckedVector<SensorLimitsRec> SensorLimits;

// Sizes SensorLimits to 0..MaxSensorNumber: new sensors start with no limits, limits of
// sensors beyond the last are dropped. Allocates only when the count changes.
void SizeLimits();

// No limits for any sensor (program start).
void ResetLimits();

} // namespace velmora
