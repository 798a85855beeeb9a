// What a station's report needs beside its records: its client name, units and decimal
// places, read from the station's configuration (VelmoraII.mdb in the data folder) so that
// a central report prints the heading and values the station prints.
#pragma once

#include <optional>
#include <string>

namespace velmora::central {

struct StationConfig {
    std::string clientName, units;
    int decimalPlaces = 2;
};

// Reads the settings read-only (the configuration is the program's; nothing waits on this
// read longer than the file's lock wait). Nothing when the file is missing or cannot be
// read: the central row keeps what it had.
std::optional<StationConfig> ReadStationConfig(const std::string& configPath);

} // namespace velmora::central
