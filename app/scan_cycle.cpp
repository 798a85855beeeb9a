#include "app/scan_cycle.h"

#include <cmath>
#include <string>

#include "app/audit.h"
#include "app/central_records.h"
#include "app/password.h"
#include "app/shift_events.h"
#include "db/store.h"
#include "engine/alarms.h"
#include "engine/audit.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/exposure.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/taglib.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

double LastPasswordCheck = 0;

namespace {
constexpr const char* kTick = "frmMain.tmrGeneral";

// Seconds between two date values, to the millisecond, so that 5 s apart never reads
// as 4.9999999 s and delays a due scan by a tick.
double ElapsedSeconds(double from, double to) {
    return static_cast<double>(std::llround((to - from) * 86400000.0)) / 1000.0;
}

// Rounded to the nearest whole number, halves to the even neighbour.
std::string WholeNumber(double value) {
    return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

// Every way out of a tick re-renders what it changed, writes the folded repeats of
// reports whose minute is over and the audit entries noted since the last tick.
struct RenderAtExit {
    ~RenderAtExit() {
        Step(kTick, [] { DisplayOut().Changed(); });
        Step(kTick, [] { Reporter().Flush(false); });
        Step(kTick, [] { WriteAuditTrail(); });
    }
};

// Beyond this gap between two scans the clock is taken to have been set on (or the
// station to have slept): either way minutes are missing, and the trail says why.
constexpr int64_t kJumpSeconds = 10 * 60;

std::string OffsetText(int minutes) {
    const int m = minutes < 0 ? -minutes : minutes;
    const std::string mm = std::to_string(m % 60);
    return std::string("UTC") + (minutes < 0 ? "-" : "+") + std::to_string(m / 60) + ":" +
           (mm.size() < 2 ? "0" : "") + mm;
}

// What the clock did between two readings: set back, set on, or a change of the local
// zone's offset from UTC (daylight saving, or the zone itself changed).
void NoteClockChange(int64_t before, int64_t now) {
    if (before <= 0) return;
    const std::string was = FormatDate(LocalDateAt(before), "dd/mm/yyyy hh:mm:ss");
    const std::string is = FormatDate(LocalDateAt(now), "dd/mm/yyyy hh:mm:ss");
    if (now < before) {
        NoteAudit("Clock set back", "", was, is);
    } else if (now - before > kJumpSeconds) {
        NoteAudit("Clock jump", "", was, is);
    }
    const int offsetBefore = UtcOffsetAt(before);
    const int offsetNow = UtcOffsetAt(now);
    if (offsetBefore != offsetNow)
        NoteAudit("Time zone offset changed", "", OffsetText(offsetBefore) + " (" + ZoneNameAt(before) + ")",
                  OffsetText(offsetNow) + " (" + ZoneNameAt(now) + ")");
}

void CheckPasswordTimeOut() {
    const double now = Now();
    if (ElapsedSeconds(LastPasswordCheck, now) <= 30) return;
    LastPasswordCheck = now;
    if (GeneralSetup.PasswordTimeOutEnabled != 1 || CurrentPasswordLevel == 0) return;
    const double idleMinutes = std::floor(ElapsedSeconds(LastActivityTime, Now()) / 60.0);
    if (idleMinutes >= GeneralSetup.PasswordTimeOutMinutes) {
        CurrentPasswordLevel = 0;
        SetPassword();
    }
}

void MinuteSequence() {
    // Whose minute it is comes first: after a clock jump the minute goes to the occurrence
    // it lies in, never to the one that ran before the jump.
    Step(kTick, [] { Shift_ClaimMinute(); });
    Step(kTick, [] { Shift_Calcs(); });
    Step(kTick, [] { Alarms_Minute(); });
    Step(kTick, [] { Shift_Outputs(); });
    Step(kTick, [] { Shift_StoreData(); });
    // The store only reports how it went; the status bar tells the operator, in the same
    // tick, since when records are not stored.
    Step(kTick, [] { Display.StoreAlarm = StoreHealthText(CurrentStoreHealth()); });
    Step(kTick, [] { CheckShiftRun(); });
    // This scan's reading opens the new minute, although the minute just processed
    // already holds it.
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kTick, [&] {
            SensorRec& r = Sensors[n];
            // A sensor without a reading opens the minute without a sample.
            r.MinuteAvg = r.ReadFailing ? 0.0f : r.Current;
            r.SampleCount = r.ReadFailing ? 0.0f : 1.0f;
        });
    }
}
} // namespace

void TmrGeneral_Tick() {
    // A tick is never re-entered: anything that lets the event loop run inside a tick
    // (a modal window, a nested loop) could otherwise start a second scan over the
    // first one's half-done minute. The late tick is simply dropped; the clock decides
    // what the next one does.
    if (TickScope::Active()) return;
    const TickScope tick;
    RenderAtExit render;

    Step(kTick, [] { CheckPasswordTimeOut(); });

    if (ReportOnlyMode) return;

    // Only looks: the companion's end and, once a minute, its status file. Never waits.
    Step(kTick, [] { CentralRecordsTick(); });

    // Host watch: a host that cannot even be asked counts as stopped.
    if (GeneralSetup.CloseWithScada == 1) {
        bool stopped = true;
        Step(kTick, [&] { stopped = Tags().IsAutoloaderRunning() == 0; });
        if (stopped) {
            Step(kTick, [] { Ui().RequestClose(); });
            return;
        }
    }

    Step(kTick, [] {
        if (GeneralSetup.DemoMode == 1 && Display.pnlDateTime != "Demo Mode") {
            Display.pnlDateTime = "Demo Mode";
        } else {
            Display.pnlDateTime = FormatDate(Now(), "mmm dd, yyyy. hh:mm:ss");
        }
    });

    const int16_t rate = GeneralSetup.ScanRate;
    if (rate <= 0) {
        Step(kTick, [] { Display.pnlScanTime = "Ready"; });
        return;
    }

    // A clock set back by more than 35 s would leave a countdown above the scan rate
    // for that long; an overdue scan simply runs.
    double remaining = 0;
    Step(kTick, [&] {
        remaining = rate - ElapsedSeconds(LastScanTime, Now());
        if (remaining > rate + 35 || remaining < 0) remaining = 0;
    });
    if (remaining > 0) {
        Step(kTick, [&] {
            Display.pnlScanTime = std::string(remaining > rate ? " Start Delay " : " Scan in ") +
                                  WholeNumber(remaining) + " secs";
        });
        return;
    }

    ClockReading scan{0, LastScanTime};
    Step(kTick, [&] {
        scan = ReadClock();
        LastScanTime = scan.local;
    });
    const double previousRead = LastReadTime;
    const int64_t previousReadUtc = LastReadUtc;
    Step(kTick, [] { Sensors_Input(); });
    LastReadTime = LastScanTime;
    LastReadUtc = scan.utc;
    Step(kTick, [&] { NoteClockChange(previousReadUtc, scan.utc); });
    Step(kTick, [] { Alarms_Scan(); });

    // The minute comes from the clock, so a late or skipped tick still finds it.
    bool newMinute = false;
    Step(kTick, [&] {
        const int minute = Minute(Now());
        if (minute != LastMinute) {
            LastMinute = static_cast<int16_t>(minute);
            newMinute = true;
        }
    });
    if (newMinute) {
        // Every reading since the last minute run but this one was taken in the minute of
        // the previous scan: that is the minute closed, however late this tick came. It is
        // the real minute of that reading, so the second pass of the hour the clocks go
        // back is filed as its own minutes and the tick at the change closes the last
        // minute of the first pass, not the minute before the new wall-clock time.
        Step(kTick, [&] {
            const int64_t now = RealMinute(scan.utc);
            const int64_t read = RealMinute(previousReadUtc);
            const bool known = previousRead > 0 && previousReadUtc > 0 && read < now;
            MinuteSampledUtc = known ? RealMinuteStart(read) : 0;
            MinuteSampled = known ? MinuteDate(MinuteNumber(LocalDateAt(MinuteSampledUtc))) : 0;
        });
        MinuteSequence();
        MinuteSampled = 0;
        MinuteSampledUtc = 0;
    }

    Step(kTick, [] { DisplayOut().UpdateSensorFrame(); });
    Step(kTick, [&] { Display.pnlScanTime = " Scan in " + std::to_string(rate) + " secs"; });
}

} // namespace velmora
