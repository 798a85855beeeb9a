// The alarm states on the main window: the sensor list's lines and the detail grid's figure
// cells take an amber (warning) or red (alarm) background. Colour is never the only sign: each coloured line and cell says its state in its
// tooltip and accessible description.
#pragma once

#include <cstdint>

#include <QColor>
#include <QString>

class QListWidget;

namespace velmora::ui {

class DetailsModel;

inline const QColor kWarningBack{255, 191, 0}; // amber
inline const QColor kAlarmBack{255, 96, 96};   // red, light enough for black text

// Sensor n's line is row n - 1 of the list; the grid shows sensor `sensor` and shift
// `shift` (0 = none: only the current value's cell can be coloured).
void ShowAlarmStates(QListWidget& list, DetailsModel& grid, int16_t sensor, int16_t shift);

} // namespace velmora::ui
