// Shift run control: the run state of the four shifts from the clock, their panels in
// the display model, and the actions at the two edges of a shift occurrence.
//
// The engine does not know the store files or the report window. It reaches them
// through ShiftEvents: the application connects the restore to the store files, the
// report window connects the automatic print.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Once per minute change (after the calculations and the store) and once at start-up.
void Shift_CheckRun();

// What the run control asks of the rest of the program at a shift's edges. Both
// methods have a default: the restore does nothing and the print is only recorded
// (see PrintRequests), so the engine runs on its own.
class ShiftEvents {
  public:
    virtual ~ShiftEvents() = default;
    // A shift occurrence has started (Shifts[shift].StartTime is set): copy back the
    // statistics already stored for it, if any.
    virtual void RestoreShift(int16_t shift);
    // A shift occurrence has ended and automatic printing is on: print the report of
    // `shift` for the day `reportDay` (a date at 00:00). Runs before the shift's
    // statistics are cleared.
    virtual void PrintShiftReport(int16_t shift, double reportDay);
};

// Installs the process-wide handler (nullptr: the defaults above).
void SetShiftEvents(ShiftEvents* events);
ShiftEvents& ShiftEventsOut();

// The prints asked of the default handler, oldest first.
struct PrintRequest {
    int16_t shift = 0;
    double reportDay = 0; // date at 00:00
    bool operator==(const PrintRequest&) const = default;
};
std::vector<PrintRequest>& PrintRequests();

// Panel layout by the number of configured shifts: the left edge of the 1st..4th
// visible panel and the common width, in twips.
struct PanelLayout {
    int32_t left[4];
    int32_t width;
};
const PanelLayout& ShiftPanelLayout(int configuredShifts); // 1..4

} // namespace velmora
