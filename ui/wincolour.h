// Colours are kept as the records and settings hold them: red + 256 * green + 65536 * blue.
#pragma once

#include <QColor>
#include <cstdint>

namespace velmora::ui {

inline constexpr int32_t kColourBlack = 0;
inline constexpr int32_t kColourRed = 255;     // a configured shift that is not running
inline constexpr int32_t kColourGreen = 65280; // a running shift

inline QColor FromWinColour(int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int32_t ToWinColour(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

} // namespace velmora::ui
