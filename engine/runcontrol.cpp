#include "engine/runcontrol.h"

#include "engine/display.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {
constexpr const char* kName = "Shift_CheckRun";

class NoRestore final : public ShiftRestorer {
  public:
    void RestoreShift(int16_t) override {}
};
class NoPrinter final : public ShiftReportPrinter {
  public:
    void PrintShiftReport(int16_t, double) override {}
};

// Times of day are compared in whole seconds: a stored 22:00 and the clock's 22:00
// may differ in the last bits of the fraction.
int64_t Seconds(double time) {
    return DateToSeconds(time);
}

bool InWindow(int64_t clock, int64_t start, int64_t stop) {
    if (start > stop) return clock >= start || clock <= stop; // across midnight
    return start <= clock && clock <= stop;
}

void StartOccurrence(int16_t s, int64_t clock) {
    ShiftRec& shift = Shifts[s];
    double day = 0;
    Step(kName, [&] { day = GetCurrentDate(); });
    Step(kName, [&] {
        shift.StartTime = day + shift.Start;
        shift.StopTime = day + shift.Stop;
    });
    Step(kName, [&] {
        if (Seconds(shift.Start) > Seconds(shift.Stop)) {
            // Evening part: the occurrence stops tomorrow; after midnight: it began yesterday.
            if (clock >= Seconds(shift.Start))
                shift.StopTime = shift.StopTime + 1;
            else
                shift.StartTime = shift.StartTime - 1;
        }
    });
    Step(kName, [&] { Seam<ShiftRestorer>::Get().RestoreShift(s); });
}

void EndOccurrence(int16_t s) {
    Step(kName, [&] {
        if (GeneralSetup.AutoPrint != 1) return;
        const ShiftRec& shift = Shifts[s];
        // The report lists the occurrence by the day it started, which is also the day
        // before for a shift across midnight and stays right for a shift that ends at
        // 23:59 (its end is seen in the first minute of the next day).
        double day = 0;
        if (shift.StartTime != 0) {
            day = DateOnly(shift.StartTime);
        } else {
            day = DateOnly(Seconds(shift.Start) > Seconds(shift.Stop) ? Now() - 1 : Now());
        }
        Seam<ShiftReportPrinter>::Get().PrintShiftReport(s, day);
    });
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kName, [&] {
            SensorRec& r = Sensors[n];
            r.Max[s] = 0;
            r.MaxTime[s] = 0;
            r.Min[s] = 0;
            r.MinTime[s] = 0;
            r.Av8Hr[s] = 0;
            for (long k = 0; k <= 4; ++k) {
                r.Stel[s][k] = 0;
                r.StelTime[s][k] = 0;
            }
        });
    }
}
} // namespace

template <> ShiftRestorer& Seam<ShiftRestorer>::Default() {
    static NoRestore restorer;
    return restorer;
}
template <> ShiftReportPrinter& Seam<ShiftReportPrinter>::Default() {
    static NoPrinter printer;
    return printer;
}

void Shift_CheckRun() {
    double now = 0;
    Step(kName, [&] { now = GetCurrentTime(); });
    const int64_t clock = Seconds(now);

    // Run state: both bounds inclusive, the stop minute still belongs to the shift.
    for (int16_t s = 1; s <= 4; ++s) {
        Step(kName, [&] {
            ShiftRec& shift = Shifts[s];
            const int64_t start = Seconds(shift.Start);
            const int64_t stop = Seconds(shift.Stop);
            if (start == stop) {
                shift.Configured = 0;
                shift.Running = 0;
            } else {
                shift.Configured = 1;
                shift.Running = InWindow(clock, start, stop) ? 1 : 0;
            }
        });
    }

    for (int16_t s = 1; s <= 4; ++s) {
        Step(kName, [&] {
            ShiftPanel& panel = Display.pnlShift[s - 1];
            panel.Visible = Shifts[s].Configured == 1;
            panel.Running = Shifts[s].Running == 1;
        });
    }

    // The operator's choice is the inset panel; a hidden panel cannot keep the selection.
    // Until the operator has chosen, the selection follows the running shift, so the
    // first screen shows live figures; between shifts it stays where it was.
    int16_t selected = 0;
    Step(kName, [&] {
        for (int16_t s = 1; s <= 4 && selected == 0; ++s) {
            const ShiftPanel& panel = Display.pnlShift[s - 1];
            if (panel.Visible && panel.Selected) selected = s;
        }
        if (selected == 0) Display.ShiftChosen = false;
        if (!Display.ShiftChosen) {
            for (int16_t s = 1; s <= 4; ++s) {
                if (Shifts[s].Running == 1) {
                    selected = s;
                    break;
                }
            }
        }
        for (int16_t s = 1; s <= 4 && selected == 0; ++s) {
            if (Shifts[s].Configured == 1) selected = s;
        }
    });
    if (selected == 0) {
        Step(kName, [&] { DisplayOut().Changed(); });
        return;
    }

    Step(kName, [&] {
        for (int16_t s = 1; s <= 4; ++s) {
            Display.pnlShift[s - 1].Selected = s == selected;
        }
    });

    Step(kName, [&] { DisplayOut().Changed(); });

    // Edges. WasRunning moves before the actions, so a failing restore or print does not
    // repeat them at the next call.
    for (int16_t s = 1; s <= 4; ++s) {
        bool starting = false;
        bool ending = false;
        Step(kName, [&] {
            ShiftRec& shift = Shifts[s];
            if (shift.Configured != 1 || shift.Running == shift.WasRunning) return;
            shift.WasRunning = shift.Running;
            starting = shift.Running == 1;
            ending = !starting;
        });
        if (starting) StartOccurrence(s, clock);
        if (ending) EndOccurrence(s);
    }
}

} // namespace velmora
