// A station's shift report read back from the central database: the records of the
// occurrence (the shift, on the day it started) from the station's current file of that
// month, in the station's own order, with their standard figures from the central minute
// rows computed as the station computes them. views/report_lines turns it into the same
// lines the station prints.
//
// The occurrence's real minutes come from its local start and stop through the local time
// zone, as at the station: run it under the station's zone (TZ).
#pragma once

#include <cstdint>
#include <string>

#include "central/pg.h"
#include "db/report_query.h"

namespace velmora::central {

// The station's report settings as shipped ("" / -1 when the station sent none).
struct StationSettings {
    bool found = false;
    std::string clientName, units;
    int decimalPlaces = -1;
};
StationSettings ReadStationSettings(PgConnection& db, const std::string& station);

// `date`: any date value of the day. Raises PgError.
ReportQuery ReadCentralReport(PgConnection& db, const std::string& station, int16_t shift, double date);

} // namespace velmora::central
