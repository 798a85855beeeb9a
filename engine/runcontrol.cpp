#include "engine/runcontrol.h"

#include "engine/audit.h"
#include "engine/display.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {
constexpr const char* kName = "Shift_CheckRun";

class NoRestore final : public ShiftRestorer {
  public:
    bool RestoreShift(int16_t) override { return true; }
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

// Start and stop of the occurrence that the minute `clock` (seconds into `day`) falls in.
struct Occurrence {
    double start = 0;
    double stop = 0;
};
Occurrence OccurrenceAt(const ShiftRec& shift, double day, int64_t clock) {
    Occurrence o{day + shift.Start, day + shift.Stop};
    if (Seconds(shift.Start) > Seconds(shift.Stop)) {
        // Evening part: the occurrence stops tomorrow; after midnight: it began yesterday.
        if (clock >= Seconds(shift.Start))
            o.stop = o.stop + 1;
        else
            o.start = o.start - 1;
    }
    return o;
}

// Asks the store for the occurrence's record; an answer of "not known yet" keeps the
// occurrence out of the store until a later attempt succeeds.
void Restore(int16_t s) {
    bool settled = false;
    Step(kName, [&] { settled = Seam<ShiftRestorer>::Get().RestoreShift(s); });
    Shifts[s].RestorePending = !settled;
}

// The real instants of the occurrence's first and last minute. Its start is the first
// time the clock shows it and its stop the last, so a night shift across the hour the
// clocks go back runs nine real hours, not eight.
void SetRealBounds(ShiftRec& shift) {
    shift.StartUtc = UtcOfLocal(shift.StartTime, false);
    shift.StopUtc = UtcOfLocal(shift.StopTime, true);
}

// The real bounds, worked out again when the dates were set without them (a record
// restored or set by other code).
void CheckRealBounds(ShiftRec& shift) {
    if (shift.StartUtc == 0 || Seconds(LocalDateAt(shift.StartUtc)) != Seconds(shift.StartTime))
        shift.StartUtc = UtcOfLocal(shift.StartTime, false);
    if (shift.StopUtc == 0 || Seconds(LocalDateAt(shift.StopUtc)) != Seconds(shift.StopTime))
        shift.StopUtc = UtcOfLocal(shift.StopTime, true);
}

// The stop of the running occurrence under the shift's stop time of day, which may have
// been changed in setup: the first such time after the occurrence's own start (a start
// changed in setup applies from the next occurrence, never to this one).
double StopAfterStart(const ShiftRec& shift) {
    double stop = DateOnly(shift.StartTime) + shift.Stop;
    if (Seconds(stop) <= Seconds(shift.StartTime)) stop = stop + 1;
    return stop;
}

// The clock jumped out of the running occurrence: which one ended, and the time the clock
// showed for the minute that did not belong to it.
void NoteJump(int16_t s, double local) {
    Step(kName, [&] {
        const ShiftRec& shift = Shifts[s];
        if (shift.StartTime == 0) return; // no occurrence was known to end
        NoteAudit("Clock jump ends occurrence", "Shift " + std::to_string(s),
                  FormatDate(shift.StartTime, "dd/mm/yyyy hh:mm") + " to " +
                      FormatDate(shift.StopTime, "dd/mm/yyyy hh:mm"),
                  FormatDate(local, "dd/mm/yyyy hh:mm"));
    });
}

void StartOccurrence(int16_t s, double day, int64_t clock) {
    ShiftRec& shift = Shifts[s];
    Step(kName, [&] {
        const Occurrence o = OccurrenceAt(shift, day, clock);
        shift.StartTime = o.start;
        shift.StopTime = o.stop;
        SetRealBounds(shift);
    });
    Restore(s);
}

void EndOccurrence(int16_t s) {
    Shifts[s].RestorePending = false;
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

void Shift_ClaimMinute() {
    // The minute closed: the scan cycle's, else the real minute before the clock's.
    int64_t closed = MinuteSampledUtc;
    if (!(closed > 0) && !Step(kName, [&] { closed = RealMinuteStart(RealMinute(ReadClock().utc) - 1); }))
        return;
    double local = 0;
    if (!Step(kName, [&] { local = LocalDateAt(closed); })) return;
    const int64_t seconds = Seconds(local);
    const int64_t minute = seconds - seconds % 60;
    const int64_t dayStart = minute - minute % 86400;
    const int64_t clock = minute - dayStart;
    const double day = SecondsToDate(dayStart);

    for (int16_t s = 1; s <= 4; ++s) {
        enum class Claim { Keep, End, Move } claim = Claim::Keep;
        Step(kName, [&] {
            ShiftRec& shift = Shifts[s];
            if (shift.Running != 1 || shift.StartTime == 0) return;
            CheckRealBounds(shift);
            if (closed >= shift.StartUtc && closed <= shift.StopUtc) return;
            // The clock jumped (a day on, or back before the start): the occurrence ends
            // with the minutes it had, and the minute goes to the occurrence it lies in.
            const int64_t start = Seconds(shift.Start);
            const int64_t stop = Seconds(shift.Stop);
            const bool runs = start != stop && InWindow(clock, start, stop);
            claim = runs ? Claim::Move : Claim::End;
            shift.Running = runs ? 1 : 0;
            shift.WasRunning = shift.Running;
        });
        if (claim == Claim::Keep) continue;
        NoteJump(s, local);
        EndOccurrence(s);
        if (claim == Claim::Move) StartOccurrence(s, day, clock);
    }
}

void Shift_CheckRun() {
    // Day and time of day come from one reading of the clock: read twice, a call made
    // while the clock passes midnight would give a shift the next day's dates.
    int64_t minute = 0; // now, to the minute, in seconds
    int64_t realMinute = 0; // the real instant of that minute's start
    Step(kName, [&] {
        const ClockReading reading = ReadClock();
        const int64_t now = Seconds(reading.local);
        minute = now - now % 60;
        realMinute = RealMinuteStart(RealMinute(reading.utc));
    });
    const int64_t dayStart = minute - minute % 86400;
    const int64_t clock = minute - dayStart; // time of day
    const double day = SecondsToDate(dayStart);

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
        enum class Edge { None, Start, End, Jump } edge = Edge::None;
        Step(kName, [&] {
            ShiftRec& shift = Shifts[s];
            if (shift.Configured != 1) return;
            if (shift.Running != shift.WasRunning) {
                shift.WasRunning = shift.Running;
                edge = shift.Running == 1 ? Edge::Start : Edge::End;
                return;
            }
            if (shift.Running != 1) return;
            // Still running by the time of day, but is it the same occurrence? After the
            // clock was set a day on, or back before the occurrence began, the minute falls
            // in another occurrence: that one ends as at its stop, and its figures never
            // go into another day's record. The question is put in real time, so the hour
            // the clocks go back is no jump; and against the occurrence's own start, so a
            // start changed in setup is no jump either (it applies from the next one).
            if (shift.StartTime == 0) {
                edge = Edge::Jump;
                return;
            }
            CheckRealBounds(shift);
            shift.StopTime = StopAfterStart(shift); // the stop time may have been changed in setup
            shift.StopUtc = UtcOfLocal(shift.StopTime, true);
            if (realMinute < shift.StartUtc || realMinute > shift.StopUtc) edge = Edge::Jump;
        });
        switch (edge) {
        case Edge::Start:
            StartOccurrence(s, day, clock);
            break;
        case Edge::End:
            EndOccurrence(s);
            break;
        case Edge::Jump:
            NoteJump(s, SecondsToDate(minute));
            EndOccurrence(s);
            StartOccurrence(s, day, clock);
            break;
        case Edge::None:
            // A record that could not be read at the start is asked for again each minute.
            if (Shifts[s].Running == 1 && Shifts[s].RestorePending) Restore(s);
            break;
        }
    }
}

} // namespace velmora
