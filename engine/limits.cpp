#include "engine/limits.h"

#include "engine/records.h"

namespace velmora {

CheckedVector<SensorLimitsRec> SensorLimits;

void SizeLimits() {
    if (SensorLimits.Upper() != MaxSensorNumber) SensorLimits.Redim(MaxSensorNumber);
}

void ResetLimits() {
    SensorLimits = CheckedVector<SensorLimitsRec>{};
}

} // namespace velmora
