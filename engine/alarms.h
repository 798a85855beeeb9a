// Alarm states of the sensors against their exposure limits (engine/limits.h).
//
// Each enabled sensor's figures are checked against their limits: the ceiling and the low
// limit against the reading at every scan, the 8-hour average and the current STEL of
// every running shift once a minute (each the worst of the running shifts). Each figure
// has an alarm of its own, in one of the states control rooms use:
//
//   normal --limit reached--> active, unacknowledged
//   active, unacknowledged --acknowledged--> active, acknowledged --below limit--> normal
//   active, unacknowledged --below limit--> returned, unacknowledged --acknowledged--> normal
//   returned, unacknowledged --limit reached--> active, unacknowledged
//
// An alarm stays shown while its figure is at or above its limit, and until someone has
// acknowledged it; acknowledging stops the attention it draws, not the alarm. A warning (a
// figure at or above its action level, or at or below the low action level) follows the
// figure and needs no acknowledgement.
//
// A whole sensor can be held: shelved (for a reason, until a time, at most MaxShelveHours())
// or out of service (for a reason, until taken back). A held sensor is still measured, and
// its crossings are still logged, but none is annunciated: it shows no alarm, its tags say
// normal, and its alarms start afresh from its figures when the hold ends. Holds are kept
// in a small file of the data folder over a restart; other states start afresh from the
// figures, so an alarm still standing after a restart is annunciated again.
//
// Every change is a line in the alarm log (engine/alarm_log.h). The state goes to the
// sensor's alarm tag (0 normal, 1 warning, 2 alarm) and its unacknowledged tag (1 while an
// alarm of the sensor waits for acknowledgement) in the pass it changes, and only then.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/checked.h"

namespace velmora {

enum class AlarmLevel : int8_t { Normal = 0, Warning = 1, Alarm = 2 };
enum class AlarmFigure : int8_t { None, Ceiling, Av8Hr, Stel, Low };
enum class AlarmState : int8_t {
    Normal,
    ActiveUnacknowledged,
    ActiveAcknowledged,
    ReturnedUnacknowledged,
    Shelved,
    OutOfService,
};
enum class AlarmHold : int8_t { None, Shelved, OutOfService };

// One figure measured against its limit.
struct FigureCheck {
    AlarmFigure figure = AlarmFigure::None; // None: the sensor has no limit for what was checked
    int8_t shift = 0;                       // 1..4; 0 for the ceiling and the low limit
    AlarmLevel level = AlarmLevel::Normal;
    float value = 0;
    float limit = 0;
    float ratio = 0; // how far towards or past the limit: among figures of one level, the highest is named
};

// The alarm of one figure of a sensor. `state` is one of the first four AlarmStates.
struct FigureAlarm {
    FigureCheck check;  // the last check
    FigureCheck raised; // the last check at or above the limit while the alarm stands
    AlarmState state = AlarmState::Normal;
};

// The figures' alarms, index = figure - 1.
inline constexpr size_t kAlarmFigureCount = 4;

struct SensorAlarmRec {
    AlarmLevel state = AlarmLevel::Normal; // shown and sent to the host
    bool unacknowledged = false;           // an alarm waits for acknowledgement
    FigureCheck cause;                     // the figure named for the current state
    std::array<FigureAlarm, kAlarmFigureCount> figures;
    // The hold, with who set it and why; the end of a shelving is a real instant.
    AlarmHold hold = AlarmHold::None;
    int64_t holdEndUtc = 0;
    int16_t holdLevel = 0;
    std::string holdUser;
    std::string holdReason;
    // What the tags were last sent (-1: nothing yet), and to which tags.
    int32_t sentAlarmTag = 0;
    int8_t sentLevel = -1;
    int32_t sentUnackTag = 0;
    int8_t sentUnack = -1;
    bool sendFailed = false; // retried with the minute, not at every scan
};

// 0..MaxSensorNumber, element 0 unused.
extern CheckedVector<SensorAlarmRec> SensorAlarms;

// The level of one figure: alarm at or above the limit, warning at or above actionLevel
// percent of it. A limit of 0 or less is none; an action level of 0 (or less) gives no
// warning, and one of 100 or more only the alarm.
AlarmLevel LevelOf(float value, float limit, int16_t actionLevel);
// The level of a reading against a low limit and a low action level (readings): alarm at
// or below the limit, warning at or below the action level; 0 or less is none.
AlarmLevel LowLevelOf(float value, float lowLimit, float lowActionLevel);

void Alarms_Scan();   // after Sensors_Input: ceilings, low limits, shelvings that end
void Alarms_Minute(); // after Shift_Calcs: 8-hour averages and STELs

// What an acknowledgement did: how many alarms it acknowledged, how many stay active
// (acknowledged, their figures still at or above their limits), and a short text saying
// which, for the operator.
struct AcknowledgeOutcome {
    int acknowledged = 0;
    int stillActive = 0;
    std::string text;
};
// Acknowledges every alarm waiting for it: an active one becomes active acknowledged, a
// returned one normal. Each is logged and noted in the audit trail with the password
// level and the operating-system user.
AcknowledgeOutcome AcknowledgeAlarmStates(int16_t passwordLevel, const std::string& user = {});

// Holds. Each returns "" when done, else why it was refused (nothing changed then). Each
// done is logged and noted in the audit trail, and the holds file is written.
// Shelves sensor n for `minutes` (1 .. MaxShelveHours() hours); a shelved one is shelved
// again from now. An out-of-service sensor cannot be shelved.
std::string ShelveAlarms(int16_t sensor, int minutes, const std::string& reason, int16_t passwordLevel,
                         const std::string& user = {});
std::string UnshelveAlarms(int16_t sensor, int16_t passwordLevel, const std::string& user = {});
// Takes sensor n out of service (ending a shelving), until ReturnToService.
std::string TakeOutOfService(int16_t sensor, const std::string& reason, int16_t passwordLevel,
                             const std::string& user = {});
std::string ReturnToService(int16_t sensor, int16_t passwordLevel, const std::string& user = {});

// The holds file in the data folder, and reading it at start: holds still in force come
// back (each logged as a restart), shelvings whose end has passed end (logged so).
std::string AlarmHoldsPath();
void RestoreAlarmHolds();

// The state of one figure of sensor n (the hold, if any, first), and of the sensor: the
// hold, else its most urgent figure (unacknowledged first).
AlarmState FigureAlarmState(int16_t sensor, AlarmFigure figure);
AlarmState SensorAlarmState(int16_t sensor);
// "Alarm, unacknowledged", "Alarm, acknowledged", "Returned, unacknowledged", "Shelved,
// 1 h 05 min left", "Out of service", "Warning", "" (normal): what the window and the
// accessibility interface say of sensor n.
std::string SensorAlarmNote(int16_t sensor);
// Seconds of sensor n's shelving left (0: not shelved).
int64_t ShelvingSecondsLeft(int16_t sensor);

// The level one figure of sensor n shows now (the ceiling and the low limit: shift 0):
// its own level against its limit, or alarm while its alarm stands and was raised in that
// shift. A held sensor shows its levels only.
AlarmLevel FigureLevelNow(int16_t sensor, AlarmFigure figure, int8_t shift);

// How many sensors are in alarm now.
int SensorsInAlarm();

// Alarms counted by state: figures whose alarm is active (acknowledged or not), figures
// waiting for acknowledgement (active or returned), sensors shelved, out of service.
struct AlarmCounts {
    int active = 0;
    int unacknowledged = 0;
    int shelved = 0;
    int outOfService = 0;
};
AlarmCounts CountAlarms();
// "2 active, 1 unacknowledged, 1 shelved, 1 out of service", leaving out the counts of 0;
// "" when all are.
std::string AlarmCountsText(const AlarmCounts& counts);

// "ALARM: 3/ H2S Digester STEL 12.40 ppm ≥ 10.00" for every sensor in alarm, joined by
// "; "; "" when none is. A low alarm reads "Low 18.20 % ≤ 19.50".
std::string AlarmStatusText();

// The log's display name of a figure and of a state (alarm_log.h).
std::string AlarmFigureName(AlarmFigure figure);

// The alarm log VelmoraII.alarms in the program folder, and the line written for one
// change: local time with its UTC offset (ISO 8601, "2026-10-25T02:10:00+02:00", so the
// hour the clocks go back reads twice in order), sensor number, name, shift, figure,
// value, limit, the new state, the event, the password level, the user, the reason and
// the end of a shelving, separated by tabs (engine/alarm_log.h).
std::string AlarmLogPath();
// Lines that wait while the log cannot be written; changes beyond them are counted and the
// count reported once the log is written again.
inline constexpr size_t kMaxPendingAlarmLogLines = 100000; // some 10 MB: a full site's changes, many times over
// The fields after the state. level < 0: "-"; an empty user or reason: "-"; shelvedUntilUtc 0: "-".
struct AlarmLogExtra {
    std::string event{};
    int16_t level = -1;
    std::string user{};
    std::string reason{};
    int64_t shelvedUntilUtc = 0;
};
std::string AlarmLogLine(double when, int16_t sensor, const FigureCheck& figure, const std::string& state,
                         int utcOffsetSeconds, const AlarmLogExtra& extra = {});

// No alarm states (program start).
void ResetAlarms();

} // namespace velmora
