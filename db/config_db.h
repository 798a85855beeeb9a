// The configuration database VelmoraII.mdb in the program folder: the general settings
// (table General_Information, Item/Value text pairs read by position) and the sensors
// (table Sensor). Loaded once at start-up, written whenever a window saves.
#pragma once

namespace velmora {

inline constexpr const char* kGeneralInformationTable = "General_Information";
inline constexpr const char* kSensorTable = "Sensor";

// Start-up, in this order: make sure the file and both tables with all their fields
// exist, then load the settings and the sensors.
void CheckTableGeneralInformation();
void CheckTableShiftSetup();
// On any failure: message "Error Opening General Setup Data!", a report and a request to
// close the main window; what was loaded before the failure stays.
void OnStart2_GetGenSetup();
void OnStart3_GetSensorSetup();

// Writes GeneralSetup, the shift times and the longest shelving time: the table then holds
// exactly the 34 rows.
void SaveGenSetup();
// Writes Sensors[1..MaxSensorNumber] as rows numbered 1..MaxSensorNumber.
void SaveSensorSetup();

} // namespace velmora
