/*
 * Colours and labels the main window's sensor list and the detail grid's figure cells by alarm
 * state. For each list line, ShowAlarmStates reads the sensor's level from SensorAlarms and its
 * state from SensorAlarmState. It sets the line's background, tooltip, accessible description and
 * badge, and stores under kUnacknowledgedRole whether the line waits for acknowledgement. It then
 * asks FigureLevelNow for the current, Av8Hr and Stel cells. BlinkUnacknowledged reads only that
 * stored role, so it blinks the lines flagged by the latest ShowAlarmStates call. Each line and
 * each cell runs in its own Step under kName.
 */
#include "ui/main/alarm_view.h"

#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include "engine/alarms.h"
#include "runtime/errors.h"
#include "ui/main/details_grid.h"

namespace velmora::ui {

namespace {

constexpr const char* kName = "ShowAlarmStates";

// Rows of the detail grid's value column that hold a figure with a limit.
constexpr int kCurrentRow = 1;
constexpr int kAv8HrRow = 6;
constexpr int kStelRow = 7;

// Badge pictures are 12 by 12 pixels, and the drawing coordinates in BadgeIcon assume this size.
constexpr int kBadgeSize = 12;

// Normal returns an invalid QColor, which callers turn into no background at all.
QColor BackOf(AlarmLevel level) {
    switch (level) {
    case AlarmLevel::Warning:
        return kWarningBack;
    case AlarmLevel::Alarm:
        return kAlarmBack;
    case AlarmLevel::Normal:
        break;
    }
    return {};
}

// Normal yields an empty string, which the grid treats as no tooltip.
QString NoteOf(AlarmLevel level) {
    switch (level) {
    case AlarmLevel::Warning:
        return QStringLiteral("Warning");
    case AlarmLevel::Alarm:
        return QStringLiteral("Alarm");
    case AlarmLevel::Normal:
        break;
    }
    return {};
}

// A figure cell's words: its level, and for an alarm whether it waits for acknowledgement.
QString CellNote(int16_t sensor, AlarmFigure figure, AlarmLevel level) {
    // Only an alarm is refined by the figure's acknowledgement state. Any other state
    // FigureAlarmState returns for it falls back to plain "Alarm".
    if (level != AlarmLevel::Alarm) return NoteOf(level);
    switch (FigureAlarmState(sensor, figure)) {
    case AlarmState::ActiveUnacknowledged:
        return QStringLiteral("Alarm, unacknowledged");
    case AlarmState::ActiveAcknowledged:
        return QStringLiteral("Alarm, acknowledged");
    case AlarmState::ReturnedUnacknowledged:
        return QStringLiteral("Returned, unacknowledged");
    default:
        break;
    }
    return NoteOf(level);
}

// IconOf indexes an array in this order, so a new badge must go in the same place in both.
enum class Badge { None, Attention, Shelved, OutOfService };

// Shapes, not colours: a "!" in a ring, two bars, a cross.
QIcon BadgeIcon(Badge badge) {
    // Drawn with a 1.5-pixel pen. The ring is inset by half that (0.75) so its stroke stays inside
    // the square, and it is centred on 6, where the bar and dot of the "!" also sit.
    QPixmap picture(kBadgeSize, kBadgeSize);
    picture.fill(Qt::transparent);
    if (badge != Badge::None) {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        switch (badge) {
        case Badge::Attention:
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(0.75, 0.75, kBadgeSize - 1.5, kBadgeSize - 1.5));
            p.drawLine(QPointF(6, 2.5), QPointF(6, 7));
            p.drawPoint(QPointF(6, 9.5));
            break;
        case Badge::Shelved:
            p.setBrush(Qt::black);
            p.drawRect(QRectF(2.5, 2, 2, 8));
            p.drawRect(QRectF(7.5, 2, 2, 8));
            break;
        case Badge::OutOfService:
            p.drawLine(QPointF(2, 2), QPointF(10, 10));
            p.drawLine(QPointF(10, 2), QPointF(2, 10));
            break;
        case Badge::None:
            break;
        }
    }
    return QIcon(picture);
}

// Built once on first use and shared, so lines with the same badge reuse one icon, and the blink
// only swaps between two of these.
const QIcon& IconOf(Badge badge) {
    static const QIcon icons[] = {BadgeIcon(Badge::None), BadgeIcon(Badge::Attention), BadgeIcon(Badge::Shelved),
                                  BadgeIcon(Badge::OutOfService)};
    return icons[static_cast<int>(badge)];
}

} // namespace

void ShowAlarmStates(QListWidget& list, DetailsModel& grid, int16_t sensor, int16_t shift) {
    for (int row = 0; row < list.count(); ++row) {
        Step(kName, [&] {
            const auto n = static_cast<int16_t>(row + 1);
            const AlarmLevel level = n <= SensorAlarms.Upper() ? SensorAlarms[n].state : AlarmLevel::Normal;
            const AlarmState state = SensorAlarmState(n);
            const bool held = state == AlarmState::Shelved || state == AlarmState::OutOfService;
            const bool unacknowledged = n <= SensorAlarms.Upper() && SensorAlarms[n].unacknowledged;
            QListWidgetItem* item = list.item(row);
            // Held wins over the level: a shelved sensor in alarm shows grey, not red.
            const QColor back = held ? kHeldBack : BackOf(level);
            // An invalid colour becomes a default brush, which clears any earlier colour instead
            // of leaving it.
            item->setBackground(back.isValid() ? QBrush(back) : QBrush());
            const QString note = QString::fromStdString(SensorAlarmNote(n));
            item->setToolTip(note);
            item->setData(Qt::AccessibleDescriptionRole, note);
            item->setData(kUnacknowledgedRole, unacknowledged);
            // Unacknowledged comes first, so a shelved line still waiting for acknowledgement
            // shows the "!" badge.
            const Badge badge = unacknowledged                     ? Badge::Attention
                                : state == AlarmState::Shelved      ? Badge::Shelved
                                : state == AlarmState::OutOfService ? Badge::OutOfService
                                                                    : Badge::None;
            item->setIcon(IconOf(badge));
        });
    }
    auto cell = [&](int row, AlarmFigure figure, int8_t s) {
        Step(kName, [&] {
            // A grid too small for the row, or one without a value column, is left alone, so an
            // unsized grid does not throw from At.
            if (grid.MaxRows() < row || grid.MaxCols() < 2) return;
            // With no sensor, or for Av8Hr and Stel with no shift, the cell counts as Normal,
            // which clears its colour.
            const AlarmLevel level =
                sensor > 0 && (figure == AlarmFigure::Ceiling || s > 0) ? FigureLevelNow(sensor, figure, s)
                                                                          : AlarmLevel::Normal;
            AlarmFigure named = figure;
            AlarmLevel shown = level;
            // The current value answers to the ceiling and to the low limit: the worse shows.
            if (figure == AlarmFigure::Ceiling && sensor > 0) {
                const AlarmLevel low = FigureLevelNow(sensor, AlarmFigure::Low, 0);
                // Only a strictly worse low level takes over, so on a tie the note names the
                // ceiling. Example: with the ceiling at Warning and the low limit at Alarm, the
                // cell shows red with the low figure's acknowledgement words.
                if (low > shown) {
                    shown = low;
                    named = AlarmFigure::Low;
                }
            }
            grid.SetCellBackColor(row, 2, BackOf(shown), CellNote(sensor, named, shown));
        });
    };
    // Shifts outside 1 to 4 count as none: shift 5 gives s = 0, which leaves the Av8Hr and Stel
    // cells Normal.
    const auto s = static_cast<int8_t>(shift >= 1 && shift <= 4 ? shift : 0);
    cell(kCurrentRow, AlarmFigure::Ceiling, 0);
    cell(kAv8HrRow, AlarmFigure::Av8Hr, s);
    cell(kStelRow, AlarmFigure::Stel, s);
}

void BlinkUnacknowledged(QListWidget& list, bool on) {
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        // Lines without the flag keep their shelved or out-of-service badge untouched.
        if (!item->data(kUnacknowledgedRole).toBool()) continue;
        item->setIcon(IconOf(on ? Badge::Attention : Badge::None));
    }
}

} // namespace velmora::ui
