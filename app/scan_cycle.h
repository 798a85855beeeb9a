// The one-second tick of the main window, as a plain procedure: the main window's
// timer calls it, and a fake clock can drive it without any window.
#pragma once

namespace velmora {

// When the password time-out was last checked; 0 at program start, so the first tick checks.
extern double LastPasswordCheck;

// One tick: password time-out, host watch, status captions, the scan when it is due and,
// on the first scan of a new minute of the hour, the per-minute sequence in its fixed
// order (calculations, outputs, store, run control, re-seed of the minute averages).
// A tick called while one runs returns at once; boxes asked for during a tick are shown
// after it (TickScope).
void TmrGeneral_Tick();

} // namespace velmora
