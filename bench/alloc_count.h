// Counts every heap allocation of the process, so a benchmark can show that its timed
// loop allocates nothing.
#pragma once

#include <cstdint>

namespace velmora::bench {

uint64_t AllocationCount();

} // namespace velmora::bench
