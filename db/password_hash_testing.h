// For tests and the fuzz harness only; the program never includes this header.
#pragma once

#include <cstdint>

namespace velmora::password_hash_testing {

// The rounds of records made from now on; returns the previous count. A fuzz run that
// saves thousands of configurations cannot spend a tenth of a second on each password.
uint32_t SetIterations(uint32_t iterations);

} // namespace velmora::password_hash_testing
