/*
 * Turns the global Sensors and Shifts records for one sensor and one shift into the detail panel's
 * texts. Each piece is built inside Step under "UpdateSensorFrame", so a piece that throws stays
 * unset and the others are still built. ShiftShare gives the percentage of the shift passed, and
 * MinuteBoundaries counts that passage in whole minute boundaries.
 */
#include "views/sensor_frame.h"

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "views/colours.h"

namespace velmora {

namespace {
constexpr const char* kTag = "UpdateSensorFrame";

// Division rounds toward minus infinity. FloorDiv(-61, 60) is -2, where plain C++ division gives
// -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

int64_t MinuteBoundaries(double from, double to) {
    // Worked example: 10:00:30 is 36030 s, which floors to minute 600, and 10:02:10 is 36130 s,
    // which floors to 602. That gives 2 boundaries, at 10:01:00 and 10:02:00.
    return FloorDiv(DateToSeconds(to), 60) - FloorDiv(DateToSeconds(from), 60);
}

float ShiftShare(double startTime, double stopTime, double now) {
    const int64_t passed = MinuteBoundaries(startTime, now);
    const int64_t whole = MinuteBoundaries(startTime, stopTime);
    // A start and stop in the same minute give zero boundaries; the shift is then rejected rather
    // than divided by.
    if (whole == 0) throw VbError(kErrDivisionByZero);
    // Worked example: 120 of 480 boundaries passed gives 25, so the panel shows "25% thru Shift".
    return CheckedSingle(
        static_cast<float>(static_cast<double>(passed) / static_cast<double>(whole) * 100.0));
}

SensorFrameTexts BuildSensorFrame(int16_t n, int16_t s, const std::function<int32_t(int)>& panelBackColour) {
    SensorFrameTexts out;
    auto& v = out.values;

    // Built also without a selected sensor, from the empty record 0.
    std::string current;
    // The current value is read even when n is 0, so row 1 is also filled with no sensor selected.
    Step(kTag, [&] { current = FormatValue(Sensors[n].Current) + AddUnits(); });

    if (n != 0) {
        out.frameVisible = true;
        Step(kTag, [&] {
            out.frameCaption =
                "Shift" + std::to_string(s) + ": Sensor " + std::to_string(n) + "/ " + Sensors[n].Name;
        });

        std::string message;
        Step(kTag, [&] {
            if (s == 0) {
                message = "No Shifts setup.";
            } else if (Shifts[s].Running == 0) {
                message = "Shift not running.";
            }
        });

        if (!message.empty()) {
            out.valueColour = kColourRed;
            // In the message case, row 1 keeps the current value, rows 4 and 8 are blanked, and
            // every other row shows the message in red.
            for (int row = 1; row <= 12; ++row) {
                v[row] = row == 1 ? current : (row == 4 || row == 8) ? std::string() : message;
            }
        } else {
            out.valueColour = kColourBlack;
            v[1] = current;
            // In the normal case rows 4 and 8 are not written. Row 7 takes Stel[s][0], and rows
            // 9..12 take STELs 1..4 with their times.
            Step(kTag,
                 [&] { v[2] = AddUnitsAndDate(FormatValue(Sensors[n].Min[s]), Sensors[n].MinTime[s]); });
            Step(kTag,
                 [&] { v[3] = AddUnitsAndDate(FormatValue(Sensors[n].Max[s]), Sensors[n].MaxTime[s]); });
            Step(kTag, [&] {
                const SensorRec& r = Sensors[n];
                v[5] =
                    FormatValue(r.MinuteAvg) + AddUnits() + " (" + PlainNumber(r.SampleCount) + " Samples)";
            });
            Step(kTag, [&] {
                // Now() is read on every build, so the percentage moves forward each time the
                // panel is refreshed.
                const float p = ShiftShare(Shifts[s].StartTime, Shifts[s].StopTime, Now());
                v[6] = FormatValue(Sensors[n].Av8Hr[s]) + AddUnits() + " @ " + FormatValue(p) +
                       "% thru Shift " + std::to_string(s) + ".";
            });
            Step(kTag, [&] { v[7] = FormatValue(Sensors[n].Stel[s][0]) + AddUnits(); });
            for (int k = 1; k <= 4; ++k) {
                Step(kTag, [&] {
                    v[8 + k] = AddUnitsAndDate(FormatValue(Sensors[n].Stel[s][k]), Sensors[n].StelTime[s][k]);
                });
            }
        }
    }

    Step(kTag, [&] {
        out.barCaption = "Shift " + std::to_string(s) + ": " + FormatDate(Shifts[s].Start, "hh:mm") +
                         "Hrs to " + FormatDate(Shifts[s].Stop, "hh:mm") + "Hrs.";
    });
    // Shift 0 sets no bar colour. Shift s uses panel s - 1.
    if (s != 0) Step(kTag, [&] { out.barColour = panelBackColour(s - 1); });
    return out;
}

} // namespace velmora
