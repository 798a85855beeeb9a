// Colours are kept as the records and settings hold them: red + 256 * green + 65536 * blue.
// The texts built here pick their colour without knowing how a window draws it.
#pragma once

#include <cstdint>

namespace velmora {

inline constexpr int32_t kColourBlack = 0;
inline constexpr int32_t kColourRed = 255;     // a configured shift that is not running
inline constexpr int32_t kColourGreen = 65280; // a running shift

} // namespace velmora
