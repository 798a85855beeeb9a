// Stored colours (views/colours.h) to and from the colours the widgets draw with.
#pragma once

#include <QColor>
#include <cstdint>

#include "views/colours.h"

namespace velmora::ui {

inline QColor FromWinColour(int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int32_t ToWinColour(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

} // namespace velmora::ui
