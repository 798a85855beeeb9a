// Hooks into the seals for benchmarks and tests only; the program never includes this header.
#pragma once

namespace velmora::seal_testing {

// Turns the sealing of the per-minute store off (false: the store writes its records and
// minute rows as it did before seals, without seal numbers) or on again, so that what
// sealing costs can be measured on one build; returns the previous setting.
bool SetMinuteSealing(bool on);

} // namespace velmora::seal_testing
