// The UTC offset of a local date, for the time stamps that must stay unambiguous when the
// clocks go back (the alarm log, the exports). Stored dates are local wall time without
// their offset; the offset is worked out under the process's time zone (TZ).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Seconds east of UTC of the local date `date`. A wall time that happens twice (the hour
// the clocks go back) takes the pass of `instant` (seconds since the epoch of the moment
// the clock showed `date`) when it is known, else the first pass: a stored date does not
// say which pass it was, and a fixed choice beats the library's guess from earlier calls.
// A wall time that never happens (the hour skipped going forward) reads as after the gap,
// with the offset after the change, as the clock's conversions read it.
int UtcOffsetOf(double date, std::optional<int64_t> instant = std::nullopt);

// The offset of a stamp written as it happens: when the program's clock shows `date` (give or
// take a few minutes) its instant decides the pass, else as UtcOffsetOf without one.
int LiveUtcOffset(double date);

// "+0200", "-0500"; "+02:00" when `colon`.
std::string OffsetText(int seconds, bool colon = false);

// "2026-10-25 02:10:00 +0200"
std::string StampWithOffset(double date, int offsetSeconds);
// "2026-10-25T02:10:00+02:00"; "" for a zero date.
std::string IsoStampWithOffset(double date, int offsetSeconds);

} // namespace velmora
