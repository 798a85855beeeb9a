/*
 * Holds the per-sensor limits and the shelving setting. SizeLimits keeps the table in step with
 * MaxSensorNumber, and ResetLimits empties both.
 */
#include "engine/limits.h"

#include "engine/records.h"

namespace velmora {

CheckedVector<SensorLimitsRec> SensorLimits;

void SizeLimits() {
    if (SensorLimits.Upper() != MaxSensorNumber) SensorLimits.Redim(MaxSensorNumber);
}

void ResetLimits() {
    SensorLimits = CheckedVector<SensorLimitsRec>{};
    MaxShelveHoursSetting = kDefaultMaxShelveHours;
}

int32_t MaxShelveHoursSetting = kDefaultMaxShelveHours;

int MaxShelveHours() {
    // Clamps the value, so a stored 0 gives 1 and a stored 500 gives 168.
    if (MaxShelveHoursSetting < 1) return 1;
    if (MaxShelveHoursSetting > kMaxShelveHoursBound) return kMaxShelveHoursBound;
    return static_cast<int>(MaxShelveHoursSetting);
}

} // namespace velmora
