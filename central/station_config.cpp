/*
 * Opens a station's configuration file read-only and reads its general-information rows. Each Item
 * is matched case-insensitively to fill the client name, units and decimal places of a
 * StationConfig. Any failure, or a file with neither a client name nor a units row, gives nothing.
 */
#include "central/station_config.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/seal_sql.h"

namespace velmora::central {

std::optional<StationConfig> ReadStationConfig(const std::string& configPath) {
    if (!std::filesystem::exists(configPath)) return std::nullopt;
    try {
        Database db = DBEngine().Workspaces(0).OpenDatabase(configPath, false, true);
        StationConfig c;
        bool client = false, units = false;
        {
            seal_sql::Stmt q(RawHandle(db), std::string("SELECT Item, Value FROM ") + kGeneralInformationTable);
            while (q.Next()) {
                const auto* i = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
                std::string item = i ? i : "";
                // Lower-casing lets "Client Name", "CLIENT NAME" and the "Decimal PLaces" of a new
                // table all match.
                std::transform(item.begin(), item.end(), item.begin(), [](unsigned char ch) { return std::tolower(ch); });
                const std::string value = v ? v : "";
                if (item == "client name") {
                    c.clientName = value;
                    client = true;
                } else if (item == "units") {
                    c.units = value;
                    units = true;
                } else if (item == "decimal places") {
                    // A value that is not a number keeps the default of 2. A leading number such
                    // as "3 dp" still gives 3, since std::stoi stops at the first character that
                    // is not a digit.
                    try {
                        c.decimalPlaces = std::stoi(value);
                    } catch (...) {
                    }
                }
            }
        }
        db.Close();
        // A file with only a decimal-places row, or with none of the three, returns nothing, just
        // as a failure does.
        if (!client && !units) return std::nullopt;
        return c;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace velmora::central
