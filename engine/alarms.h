// Alarm states of the sensors against their exposure limits (engine/limits.h).
//
// Each enabled sensor is normal, in warning (a figure at or above its action level) or in
// alarm (a figure at or above its limit). The ceiling is checked against the reading at
// every scan, the 8-hour average and the current STEL of every running shift once a
// minute. An alarm latches: the sensor stays in alarm, even once its figures fall back,
// until someone acknowledges it while they are below their limits. A warning follows the
// figures. Every change of state is a line in the alarm log, and every minute the state of
// each sensor with an alarm tag goes to that tag (0 normal, 1 warning, 2 alarm) so the host
// can sound a horn or switch a relay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/checked.h"

namespace velmora {

enum class AlarmLevel : int8_t { Normal = 0, Warning = 1, Alarm = 2 };
enum class AlarmFigure : int8_t { None, Ceiling, Av8Hr, Stel };

// One figure measured against its limit.
struct FigureCheck {
    AlarmFigure figure = AlarmFigure::None; // None: the sensor has no limit for what was checked
    int8_t shift = 0;                       // 1..4; 0 for the ceiling
    AlarmLevel level = AlarmLevel::Normal;
    float value = 0;
    float limit = 0;
    float ratio = 0; // value / limit: among figures of one level, the highest is the one named
};

struct SensorAlarmRec {
    AlarmLevel state = AlarmLevel::Normal; // shown, logged and sent to the host
    bool latched = false;                  // an alarm waiting for acknowledgement
    FigureCheck ceiling;                   // the last scan's reading
    FigureCheck shifts;                    // the worst 8-hour average or STEL of the last minute
    FigureCheck cause;                     // the figure named for the current state
};

// 0..MaxSensorNumber, element 0 unused.
extern CheckedVector<SensorAlarmRec> SensorAlarms;

// The level of one figure: alarm at or above the limit, warning at or above actionLevel
// percent of it. A limit of 0 or less is none; an action level of 0 (or less) gives no
// warning, and one of 100 or more only the alarm.
AlarmLevel LevelOf(float value, float limit, int16_t actionLevel);

void Alarms_Scan();   // after Sensors_Input: the ceilings
void Alarms_Minute(); // after Shift_Calcs: 8-hour averages and STELs, then the alarm tags

// Clears the latched alarms whose figures are all below their limits again, logging each
// with the password level that acknowledged it; alarms whose figures are still at or above
// their limits stay. Returns how many were cleared.
int AcknowledgeAlarmStates(int16_t passwordLevel);

// The level one figure of sensor n shows now (the ceiling: shift 0): its own level against
// its limit, or alarm while the sensor's latched alarm was raised by it.
AlarmLevel FigureLevelNow(int16_t sensor, AlarmFigure figure, int8_t shift);

// How many sensors are in alarm now.
int SensorsInAlarm();

// "ALARM: 3/ H2S Digester STEL 12.40 ppm ≥ 10.00" for every sensor in alarm, joined by
// "; "; "" when none is.
std::string AlarmStatusText();

// The alarm log VelmoraII.alarms in the program folder, and the line written for one
// change: local time with its UTC offset (ISO 8601, "2026-10-25T02:10:00+02:00", so the
// hour the clocks go back reads twice in order), sensor number, name, shift, figure,
// value, limit and the new state, separated by tabs.
std::string AlarmLogPath();
// Lines that wait while the log cannot be written; changes beyond them are counted and the
// count reported once the log is written again.
inline constexpr size_t kMaxPendingAlarmLogLines = 100000; // some 10 MB: a full site's changes, many times over
std::string AlarmLogLine(double when, int16_t sensor, const FigureCheck& figure, const std::string& state,
                         int utcOffsetSeconds);

// No alarm states (program start).
void ResetAlarms();

} // namespace velmora
