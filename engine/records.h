// The process-wide records: one SensorRec per sensor number, one ShiftRec per shift,
// the general settings and the engine globals. Every part of the program reads and
// writes these fields directly; every index is checked (a bad one is error 9).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/checked.h"

namespace velmora {

using PerShift = Checked<float, 5>;      // index = shift number 1..4; 0 unused
using PerShiftTime = Checked<double, 5>; // date values
using PerShiftTag = Checked<int32_t, 5>; // host tag numbers

struct SensorRec {
    std::string Name;
    int16_t Enabled = 0;  // 1 = scanned and evaluated
    int32_t ValueTag = 0; // input tag 1..1024, anything else = none
    PerShiftTag AvTag;    // per shift: tag 1..1024 receiving the 8-hour average
    PerShiftTag StelTag;  // per shift: tag 1..1024 receiving the current STEL
    int32_t DemoTag = 0;  // output tag 2001..4048 receiving the demo value
    bool DemoRising = false;
    float Current = 0;
    float SampleCount = 0;
    float MinuteAvg = 0;
    // The last attempt to read the sensor gave no usable value (the tag library failed or
    // the value was not a finite number); reported once when it starts and once when it ends.
    bool ReadFailing = false;
    // No row of the configuration names this number: a gap below the highest sensor number
    // (rows 1, 2, 3 and 32767). It is never stored, so a stray number costs no records.
    bool Unconfigured = false;
    PerShift Min;
    PerShiftTime MinTime;
    PerShift Max;
    PerShiftTime MaxTime;
    PerShift Av8Hr;
    Checked<PerShift, 5> Stel;         // [s][0] current STEL, [s][1..4] highest first
    Checked<PerShiftTime, 5> StelTime; // [s][k] when Stel[s][k] entered; [s][0] stays 0
};

struct ShiftRec {
    double Start = 0; // time of day
    double Stop = 0;  // time of day; the stop minute still belongs to the shift
    int16_t Running = 0;
    int16_t WasRunning = 0;
    int16_t Configured = 0;
    double StartTime = 0; // date value of the current (or last) occurrence's start
    double StopTime = 0;
    // The same two minutes as real instants (seconds since 1970 UTC): the local times
    // repeat when the clocks go back, these never do. A minute belongs to the occurrence
    // when its start lies in StartUtc..StopUtc.
    int64_t StartUtc = 0;
    int64_t StopUtc = 0;
    // The stored record of the running occurrence could not be read yet. Until it is,
    // the occurrence is not stored: a store now would overwrite that record with
    // figures that started from zero. Run control retries the restore every minute.
    bool RestorePending = false;
};

struct GeneralSetupRec {
    std::string SupportCompany, SupportContact, SupportAddress1, SupportAddress2, SupportAddress3,
        SupportAddress4, SupportPhone, SupportFax, SupportEmail;
    int16_t PasswordEnabled = 0;
    std::string PasswordLevel1, PasswordLevel2, PasswordLevel3;
    int16_t PasswordTimeOutEnabled = 0;
    int16_t PasswordTimeOutMinutes = 0;
    std::string ClientName;
    int16_t ScanRate = 0;
    int16_t CloseWithScada = 0;
    int16_t ConfirmToClose = 0;
    int16_t FreezeAnimation = 0;
    int16_t DecimalPlaces = 0;
    std::string Units;
    std::string ReportPath;
    int16_t AutoPrint = 0;
    int16_t DemoMode = 0;
};

extern CheckedVector<SensorRec> Sensors; // 0..MaxSensorNumber
extern Checked<ShiftRec, 5> Shifts;      // 0..4, element 0 unused
extern GeneralSetupRec GeneralSetup;
extern int16_t MaxSensorNumber;
extern int16_t LastMinute;
extern double LastScanTime;
// When the last scan read the sensors (0: none yet), and the start of the clock minute the
// running minute sequence closes (0: not known, the minute before the clock's is taken).
// A tick that comes late (a busy or suspended machine) still closes the minute the
// readings were taken in, not the one before the late tick.
extern double LastReadTime;
extern double MinuteSampled;
// The same two as real instants (seconds since 1970 UTC; 0: none). The minute closed is
// the real minute of the last reading, so the repeated local hour never files a minute
// under the other pass.
extern int64_t LastReadUtc;
extern int64_t MinuteSampledUtc;
extern bool ReportOnlyMode;

// Sizes Sensors to 0..MaxSensorNumber, keeping the existing elements.
void RedimSensors();

// Back to the state of program start: every record zero, no sensors.
void ResetRecords();

} // namespace velmora
