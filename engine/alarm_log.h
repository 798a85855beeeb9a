// The alarm log VelmoraII.alarms as a format: the texts its lines carry and where each
// field sits. The engine writes it (engine/alarms.cpp); the alarm history and the central
// records read it. Standard library only, so any layer may include it.
//
// A line is tab-separated. Lines of older months hold the first 8 fields only (and their
// acknowledgements a state "ACKNOWLEDGED (Level n)"); lines written now hold all 13.
// Readers take both. Tabs and line breaks inside a name or a reason are written as spaces
// (CleanField, OptionalField), so a field never splits a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::alarm_log {

// Field positions, counted from 0.
inline constexpr size_t kTime = 0;          // local time ISO 8601 with its UTC offset
inline constexpr size_t kSensor = 1;        // sensor number
inline constexpr size_t kName = 2;          // sensor name
inline constexpr size_t kShift = 3;         // "Shift n" or "-"
inline constexpr size_t kFigure = 4;        // one of the figure texts below, or "-"
inline constexpr size_t kValue = 5;         // value or "-"
inline constexpr size_t kLimit = 6;         // limit or "-"
inline constexpr size_t kState = 7;         // one of the state texts below
inline constexpr size_t kEvent = 8;         // one of the event texts below
inline constexpr size_t kLevel = 9;         // password level "0".."3" or "-"
inline constexpr size_t kUser = 10;         // operating-system user or "-"
inline constexpr size_t kReason = 11;       // reason or "-"
inline constexpr size_t kShelvedUntil = 12; // end of shelving, ISO 8601 with offset, or "-"
inline constexpr size_t kOldFieldCount = 8;
inline constexpr size_t kFieldCount = 13;

inline constexpr std::string_view kNone = "-";

// States (field kState).
inline constexpr std::string_view kStateNormal = "NORMAL";
inline constexpr std::string_view kStateWarning = "WARNING";
inline constexpr std::string_view kStateAlarm = "ALARM"; // active, unacknowledged
inline constexpr std::string_view kStateAlarmAcknowledged = "ALARM ACKNOWLEDGED";
inline constexpr std::string_view kStateReturnedUnacknowledged = "RETURNED UNACKNOWLEDGED";
inline constexpr std::string_view kStateShelved = "SHELVED";
inline constexpr std::string_view kStateOutOfService = "OUT OF SERVICE";
// Older months: an acknowledgement was a state "ACKNOWLEDGED (Level n)".
inline constexpr std::string_view kOldAcknowledgedPrefix = "ACKNOWLEDGED (Level ";

// Events (field kEvent).
inline constexpr std::string_view kEventLimitReached = "Limit reached";
inline constexpr std::string_view kEventBelowLimit = "Below limit";
inline constexpr std::string_view kEventWarning = "Warning";
inline constexpr std::string_view kEventWarningEnded = "Warning ended";
inline constexpr std::string_view kEventAcknowledged = "Acknowledged";
inline constexpr std::string_view kEventShelved = "Shelved";
inline constexpr std::string_view kEventUnshelved = "Unshelved";
inline constexpr std::string_view kEventShelvingEnded = "Shelving ended";
inline constexpr std::string_view kEventOutOfService = "Out of service";
inline constexpr std::string_view kEventBackInService = "Back in service";
inline constexpr std::string_view kEventRestart = "Restart";

// Figures (field kFigure).
inline constexpr std::string_view kFigureCeiling = "Ceiling";
inline constexpr std::string_view kFigureAv8Hr = "8-Hour Average";
inline constexpr std::string_view kFigureStel = "STEL";
inline constexpr std::string_view kFigureLow = "Low";

// A name as one field: tabs and line breaks become spaces.
inline std::string CleanField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

// A reason (or any optional text) as one field: as CleanField, and "-" when empty.
inline std::string OptionalField(std::string_view text) {
    return text.empty() ? std::string(kNone) : CleanField(text);
}

} // namespace velmora::alarm_log
