// Which low-limit and unacknowledged-tag settings the alarms can use, said the same way by
// the setup tab that refuses a value and by the load that finds one stored.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Why a low action level cannot go with a low limit ("" when it can): the early warning
// comes before the alarm only while the action level lies above the limit. Either at 0 (or
// less) is none, and then nothing is in the way.
std::string LowActionLevelProblem(float lowLimit, float lowActionLevel);

// Why `tag` cannot be sensor n's unacknowledged-alarm tag ("" when it can, and for 0 = none):
// it must be an input tag, and no other writer may share it, or the horn would follow
// whichever wrote last. Writers are the sensor's own alarm tag, every sensor's 8-hour
// average and STEL tags, other sensors' alarm and unacknowledged tags; a reading tag would
// be overwritten under its sensor. Needs Sensors and SensorLimits sized alike.
std::string UnackTagProblem(int16_t n, int32_t tag);

} // namespace velmora
