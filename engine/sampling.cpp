// One reading per sensor and scan: the host's value (or the demo walk), folded into the
// minute average and into the minimum and maximum of every running shift.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/records.h"
#include "engine/scan_time.h"
#include "engine/tag_numbers.h"
#include "engine/taglib.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kInput = "Sensors_Input";
constexpr const char* kDemo = "DemoInput";

// Seeded once at program start, so no scan ever pays for (or allocates in) the seeding.
std::mt19937 g_engine{std::random_device{}()};

class EngineRandom final : public DemoRandom {
  public:
    double Next() override {
        // 53 random bits scaled into [0, 1): never 1, whatever the library's distributions do.
        const auto hi = static_cast<uint64_t>(g_engine() >> 5);
        const auto lo = static_cast<uint64_t>(g_engine() >> 6);
        return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
    }
};

double Rnd() {
    return Seam<DemoRandom>::Get().Next();
}

// A sensor without a reading shows nothing: no value, no minute average, no shift extremes.
// The averages of the shifts are left alone; they decay through the minute calculations.
void ClearSensor(SensorRec& sensor) {
    sensor.Current = 0;
    sensor.ReadFailing = false; // not read at all: a failure seen later is news again
    sensor.MinuteAvg = 0;
    sensor.SampleCount = 0;
    for (long s = 1; s <= 4; ++s) {
        sensor.Min[s] = 0;
        sensor.MinTime[s] = 0;
        sensor.Max[s] = 0;
        sensor.MaxTime[s] = 0;
    }
}

// Reports a sensor's reading failing only when it starts, and its return only once, so a
// host that is gone for a shift does not fill the log with a line per sensor and scan.
void NoteReadFailure(SensorRec& r, long n, int32_t number, const std::string& why) {
    r.Current = 0;
    if (r.ReadFailing) return;
    r.ReadFailing = true;
    Step(kInput, [&] {
        Reporter().Report(
            ErrorText(kInput, number, "Sensor " + std::to_string(n) + " gives no reading: " + why));
    });
}

// The sensor's reading of this scan into Current; false when there is none. A failed
// read leaves Current at 0, as for a sensor that is not scanned.
bool TakeReading(SensorRec& r, long n) {
    if (GeneralSetup.DemoMode == 1) {
        Step(kInput, [&] { DemoInput(static_cast<int16_t>(n)); });
        return true;
    }
    float value = 0;
    bool read = false;
    try {
        read = Tags().TryGetTagReading(InputTagIndex(r.ValueTag), value);
    } catch (...) {
        const VbError e = CurrentError();
        NoteReadFailure(r, n, e.Number(), e.Description());
        return false;
    }
    // The host's table is gone, damaged or cut short before this tag: its 0 was never
    // measured, so it must not stand as a reading (nor as the shift's minimum).
    if (!read) {
        NoteReadFailure(r, n, kErrDeviceIO, "the host has no reading for tag " + std::to_string(r.ValueTag));
        return false;
    }
    if (!std::isfinite(value)) {
        NoteReadFailure(r, n, kErrTypeMismatch, std::isnan(value) ? "not a number" : "infinite");
        return false;
    }
    r.Current = value;
    if (r.ReadFailing) {
        r.ReadFailing = false;
        Step(kInput, [&] {
            Reporter().Note(std::string(kInput) + ", Sensor " + std::to_string(n) + " reads again");
        });
    }
    return true;
}

} // namespace

template <> DemoRandom& Seam<DemoRandom>::Default() {
    static EngineRandom random;
    return random;
}

void DemoInput(int16_t sensor) {
    SensorRec* rec = nullptr;
    Step(kDemo, [&] {
        SensorRec& r = Sensors[sensor];
        rec = &r;
        // Current is 0 after the sensor was cleared or at program start: a fresh walk.
        if (r.Current == 0) {
            r.Current = static_cast<float>(0.35 + 0.1 * Rnd());
            r.DemoRising = Rnd() > 0.5;
        }
        const auto step = static_cast<float>(0.01 * Rnd());
        if (r.DemoRising) {
            r.Current = r.Current + step;
        } else {
            r.Current = r.Current - step;
        }
        if (r.Current > 0.7f) {
            r.DemoRising = false;
            r.Current = 0.7f;
        } else if (r.Current < 0.1f) {
            r.DemoRising = true;
            r.Current = 0.1f;
        }
    });
    if (!rec) return;
    Step(kDemo, [&] {
        if (IsOutputTag(rec->DemoTag)) {
            Tags().SetTagOutputValue(OutputTagIndex(rec->DemoTag), rec->Current, 0, 0);
        }
    });
}

void Sensors_Input() {
    PassTime now;
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        SensorRec* rec = nullptr;
        if (!Step(kInput, [&] { rec = &Sensors[n]; })) continue;
        SensorRec& r = *rec;

        // The tag test comes first: even the demo walk needs a valid input tag.
        if (r.Enabled != 1 || !IsInputTag(r.ValueTag)) {
            ClearSensor(r);
            continue;
        }

        // A reading that could not be taken is no reading: it enters neither the minute
        // average nor the extremes, and nothing is invented in its place.
        if (!TakeReading(r, n)) continue;

        Step(kInput, [&] {
            float x = CheckedSingle(r.MinuteAvg * r.SampleCount);
            x = CheckedSingle(x + r.Current);
            r.SampleCount = CheckedSingle(r.SampleCount + 1.0f);
            if (r.SampleCount == 0) throw VbError(kErrDivisionByZero);
            r.MinuteAvg = CheckedSingle(x / r.SampleCount);
        });

        for (long s = 1; s <= 4; ++s) {
            Step(kInput, [&] {
                if (Shifts[s].Running == 1) {
                    // A zero time marks an empty statistic: the shift's first reading sets both
                    // extremes. Strict comparisons keep the time of the first of equal readings.
                    if (r.Current < r.Min[s] || r.MinTime[s] == 0) {
                        r.Min[s] = r.Current;
                        r.MinTime[s] = now();
                    }
                    if (r.Current > r.Max[s] || r.MaxTime[s] == 0) {
                        r.Max[s] = r.Current;
                        r.MaxTime[s] = now();
                    }
                } else {
                    r.Min[s] = 0;
                    r.MinTime[s] = 0;
                    r.Max[s] = 0;
                    r.MaxTime[s] = 0;
                }
            });
        }
    }
}

} // namespace velmora
