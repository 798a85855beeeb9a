// The exposure engine's per-scan and per-minute procedures.
#pragma once

#include <cstdint>

#include "runtime/seam.h"

namespace velmora {

void Sensors_Input();           // one reading per enabled sensor, minute average, shift min/max
void DemoInput(int16_t sensor); // the demo random walk for one sensor
void Shift_Calcs();             // once a minute: 8-hour average, STEL and its ranking
void Shift_Outputs();           // once a minute: averages and STELs to the output tags

// One minute of an exponential average over `window` minutes (480: the 8-hour average,
// 15: the STEL): previous * (window - 1), plus the minute's average, divided by window,
// each step rounded to single precision in that order. The running figures and the trend's
// recomputed lines both step through here, so they agree to the last bit. Raises Overflow
// when a step leaves the single range.
float ExponentialStep(float previous, float minuteAvg, float window);

// The pseudo-random source of the demo walk, uniform over [0, 1); tests may replace it.
class DemoRandom {
  public:
    virtual ~DemoRandom() = default;
    virtual double Next() = 0;
};
template <> DemoRandom& Seam<DemoRandom>::Default();

} // namespace velmora
