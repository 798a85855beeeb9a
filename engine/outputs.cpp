// Once a minute: every shift's 8-hour average and current STEL to the sensor's host tags.
#include <cstdint>

#include "engine/engine.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/taglib.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kOutputs = "Shift_Outputs";

void SendToTag(int32_t tag, float value) {
    if (IsInputTag(tag)) Tags().SetTagReading(InputTagIndex(tag), value);
}

} // namespace

// Every valid tag is written every minute, running or not: a shift that is not running
// sends what it holds (0 after its end), a disabled sensor its last values. Shift is the
// outer loop, so a tag shared by several outputs keeps the one written last.
void Shift_Outputs() {
    for (long s = 1; s <= 4; ++s) {
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            SensorRec* rec = nullptr;
            if (!Step(kOutputs, [&] { rec = &Sensors[n]; })) continue;
            SensorRec& r = *rec;
            Step(kOutputs, [&] { SendToTag(r.AvTag[s], r.Av8Hr[s]); });
            Step(kOutputs, [&] { SendToTag(r.StelTag[s], r.Stel[s][0]); });
        }
    }
}

} // namespace velmora
