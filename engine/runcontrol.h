// Shift run control: the run state of the four shifts from the clock, their panels in
// the display model, and the actions at the two edges of a shift occurrence.
//
// The engine does not know the store files or the report window. It reaches them
// through two seams: the application connects the restore to the store files, the
// report window connects the automatic print.
#pragma once

#include <cstdint>

#include "runtime/seam.h"

namespace velmora {

// Once per minute change (after the calculations and the store) and once at start-up.
void Shift_CheckRun();

// Once per minute change, before the minute's calculations: the minute just closed
// (MinuteSampledUtc, else the real minute before the clock's) belongs to a running
// occurrence only when its real instant lies in that occurrence's StartUtc..StopUtc.
// Otherwise the clock jumped: the occurrence ends with the minutes it had (printed when
// set, figures cleared) and, when the shift runs at that minute's local time, the
// occurrence it lies in starts with it.
void Shift_ClaimMinute();

// A shift occurrence has started (Shifts[shift].StartTime is set): copy back the
// statistics already stored for it, if any. The headless default restores nothing.
//
// The answer says whether the occurrence's stored state is now known: true when its
// record was copied back or there is none; false when the store could not be read (a
// file locked by another program, a folder that cannot be reached). On false the run
// control marks the occurrence RestorePending, the store leaves it alone (storing it now
// would overwrite the record with figures that started from zero) and the restore is
// tried again at every later call, until it succeeds or the occurrence ends.
class ShiftRestorer {
  public:
    virtual ~ShiftRestorer() = default;
    virtual bool RestoreShift(int16_t shift) = 0;
};
template <> ShiftRestorer& Seam<ShiftRestorer>::Default();

// A shift occurrence has ended and automatic printing is on: print the report of
// `shift` for the day `reportDay` (a date at 00:00). Runs before the shift's statistics
// are cleared. The headless default has no printer and prints nothing.
class ShiftReportPrinter {
  public:
    virtual ~ShiftReportPrinter() = default;
    virtual void PrintShiftReport(int16_t shift, double reportDay) = 0;
};
template <> ShiftReportPrinter& Seam<ShiftReportPrinter>::Default();

} // namespace velmora
