// The central records' settings in the configuration file VelmoraII.mdb: table
// Central_Records, one row per setting (Item, Value), found by its Item. The table is
// made by the first save of the settings; a file without it (every file written before
// central records existed) loads as central records off, and is not changed by loading.
#pragma once

namespace velmora {

inline constexpr const char* kCentralRecordsTable = "Central_Records";

// Start-up, after the general settings: CentralSetup from the table, or off when there is
// none. A value that cannot be read is reported and leaves central records off.
void LoadCentralSetup();

// Writes CentralSetup, making the table when missing; each value that changed is an
// audit entry with its old and new value. False when the file could not be written.
bool SaveCentralSetup();

} // namespace velmora
