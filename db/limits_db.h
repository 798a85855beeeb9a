// The exposure limits in the configuration file VelmoraII.mdb: table Sensor_Limits, one
// row per sensor keyed by its Number. Files written before the table existed simply get
// it at the next start and load with no limits.
#pragma once

namespace velmora {

inline constexpr const char* kSensorLimitsTable = "Sensor_Limits";

// Start-up, after the sensors are loaded: make sure the table and its fields exist, then
// read the limits of sensors 1..MaxSensorNumber. Rows of sensors that no longer exist are
// passed over; a sensor without a row has no limits.
void CheckTableSensorLimits();
void LoadSensorLimits();

// Writes SensorLimits[1..MaxSensorNumber] as rows numbered 1..MaxSensorNumber; rows beyond
// the last sensor go, so the table follows the sensors. Creates the table when missing.
void SaveSensorLimits();

} // namespace velmora
