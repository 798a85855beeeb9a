#include "ui/main/alarm_view.h"

#include <QListWidget>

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

} // namespace

void ShowAlarmStates(QListWidget& list, DetailsModel& grid, int16_t sensor, int16_t shift) {
    for (int row = 0; row < list.count(); ++row) {
        Step(kName, [&] {
            const long n = row + 1;
            const AlarmLevel level = n <= SensorAlarms.Upper() ? SensorAlarms[n].state : AlarmLevel::Normal;
            QListWidgetItem* item = list.item(row);
            const QColor back = BackOf(level);
            item->setBackground(back.isValid() ? QBrush(back) : QBrush());
            item->setToolTip(NoteOf(level));
            item->setData(Qt::AccessibleDescriptionRole, NoteOf(level));
        });
    }
    auto cell = [&](int row, AlarmFigure figure, int8_t s) {
        Step(kName, [&] {
            if (grid.MaxRows() < row || grid.MaxCols() < 2) return;
            const AlarmLevel level =
                sensor > 0 && (figure == AlarmFigure::Ceiling || s > 0) ? FigureLevelNow(sensor, figure, s)
                                                                          : AlarmLevel::Normal;
            grid.SetCellBackColor(row, 2, BackOf(level), NoteOf(level));
        });
    };
    const auto s = static_cast<int8_t>(shift >= 1 && shift <= 4 ? shift : 0);
    cell(kCurrentRow, AlarmFigure::Ceiling, 0);
    cell(kAv8HrRow, AlarmFigure::Av8Hr, s);
    cell(kStelRow, AlarmFigure::Stel, s);
}

} // namespace velmora::ui
