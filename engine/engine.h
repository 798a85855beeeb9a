// The exposure engine's per-scan and per-minute procedures.
#pragma once

#include <cstdint>

#include "runtime/seam.h"

namespace velmora {

void Sensors_Input();           // one reading per enabled sensor, minute average, shift min/max
void DemoInput(int16_t sensor); // the demo random walk for one sensor
void Shift_Calcs();             // once a minute: 8-hour average, STEL and its ranking
void Shift_Outputs();           // once a minute: averages and STELs to the output tags

// The pseudo-random source of the demo walk, uniform over [0, 1); tests may replace it.
class DemoRandom {
  public:
    virtual ~DemoRandom() = default;
    virtual double Next() = 0;
};
template <> DemoRandom& Seam<DemoRandom>::Default();

} // namespace velmora
