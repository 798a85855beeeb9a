/*
 * Defines the process-wide records at their program-start values. Sensors starts holding only
 * element 0.
 */
#include "engine/records.h"

namespace velmora {

CheckedVector<SensorRec> Sensors = [] {
    CheckedVector<SensorRec> v;
    v.Redim(0); // element 0 always exists: the empty record
    return v;
}();
Checked<ShiftRec, 5> Shifts;
GeneralSetupRec GeneralSetup;
int16_t MaxSensorNumber = 0;
int16_t LastMinute = 0;
double LastScanTime = 0;
double LastReadTime = 0;
double MinuteSampled = 0;
int64_t LastReadUtc = 0;
int64_t MinuteSampledUtc = 0;
bool ReportOnlyMode = false;

void RedimSensors() {
    Sensors.Redim(MaxSensorNumber);
}

void ResetRecords() {
    // MaxSensorNumber must be 0 before RedimSensors runs, so the cleared vector gets element 0
    // back.
    Sensors.Clear();
    MaxSensorNumber = 0;
    RedimSensors();
    Shifts = Checked<ShiftRec, 5>{};
    GeneralSetup = {};
    LastMinute = 0;
    LastScanTime = 0;
    LastReadTime = 0;
    MinuteSampled = 0;
    LastReadUtc = 0;
    MinuteSampledUtc = 0;
    ReportOnlyMode = false;
}

} // namespace velmora
