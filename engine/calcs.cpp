// Once a minute: the 8-hour average and the STEL of every running shift advance by the
// minute just ended, and the STEL enters the shift's list of its four highest values.
#include "engine/engine.h"
#include "engine/records.h"
#include "engine/scan_time.h"
#include "runtime/errors.h"

namespace velmora {

namespace {
constexpr const char* kCalcs = "Shift_Calcs";
}

float ExponentialStep(float previous, float minuteAvg, float window) {
    float x = CheckedSingle(previous * (window - 1.0f));
    x = CheckedSingle(x + minuteAvg);
    return CheckedSingle(x / window);
}

void Shift_Calcs() {
    PassTime now;
    for (long s = 1; s <= 4; ++s) {
        bool running = false;
        Step(kCalcs, [&] { running = Shifts[s].Running == 1; });
        if (!running) continue;

        for (long n = 1; n <= MaxSensorNumber; ++n) {
            SensorRec* rec = nullptr;
            if (!Step(kCalcs, [&] { rec = &Sensors[n]; })) continue;
            SensorRec& r = *rec;
            if (r.Enabled != 1) continue;
            // A minute in which the sensor never gave a reading has no average: leaving
            // the figures as they are beats folding in a zero that was never measured.
            if (r.ReadFailing && r.SampleCount == 0) continue;

            // The stored figures depend on every step's rounding to the last digit.
            Step(kCalcs, [&] { r.Av8Hr[s] = ExponentialStep(r.Av8Hr[s], r.MinuteAvg, 480.0f); });
            Step(kCalcs, [&] { r.Stel[s][0] = ExponentialStep(r.Stel[s][0], r.MinuteAvg, 15.0f); });

            // The list keeps per-minute values, highest first; an equal value never
            // displaces an entry, so it lands below it or not at all.
            Step(kCalcs, [&] {
                PerShift& stel = r.Stel[s];
                PerShiftTime& time = r.StelTime[s];
                long p = 0;
                for (long k = 1; k <= 4; ++k) {
                    if (stel[0] > stel[k]) {
                        p = k;
                        break;
                    }
                }
                if (p == 0) return;
                for (long k = 4; k >= p + 1; --k) {
                    stel[k] = stel[k - 1];
                    time[k] = time[k - 1];
                }
                stel[p] = stel[0];
                time[p] = now();
            });
        }
    }
}

} // namespace velmora
