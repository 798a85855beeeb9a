// The alarm states on the main window. The sensor list's lines and the detail grid's figure
// cells take an amber (warning), red (alarm) or grey (held) background; colour is never the
// only sign. A line whose alarm waits for acknowledgement carries a "!" badge that blinks
// with the one-second timer; a shelved line a pause badge, an out-of-service line a cross.
// Each line and cell says its state in words in its tooltip and accessible description
// ("Alarm, unacknowledged", "Shelved, 1 h 05 min left").
#pragma once

#include <cstdint>

#include <QColor>
#include <QString>

class QListWidget;

namespace velmora::ui {

class DetailsModel;

inline const QColor kWarningBack{255, 191, 0}; // amber
inline const QColor kAlarmBack{255, 96, 96};   // red, light enough for black text
inline const QColor kHeldBack{200, 200, 200};  // grey: measured, not annunciated

// Sensor n's line is row n - 1 of the list; the grid shows sensor `sensor` and shift
// `shift` (0 = none: only the current value's cell can be coloured).
void ShowAlarmStates(QListWidget& list, DetailsModel& grid, int16_t sensor, int16_t shift);

// The unacknowledged lines' badge shown (`on`) or blank, in turn each second. Only the
// picture changes: what the line says to a screen reader stays.
void BlinkUnacknowledged(QListWidget& list, bool on);

// The item data role that marks a line whose alarm waits for acknowledgement.
inline constexpr int kUnacknowledgedRole = 0x0100 + 25; // Qt::UserRole + 25

} // namespace velmora::ui
