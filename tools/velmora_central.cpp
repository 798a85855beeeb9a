// velmora-central report --conninfo <conninfo> --station <name> --shift <1-4> --date <yyyy-mm-dd>
// Prints a station's shift report from the central database, line for line as the station
// prints it (the same lines, built by the same code from the central copy of its records
// and minute rows). Run it under the station's time zone (TZ). Exit status: 0 printed,
// 1 the database could not be read, 2 bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "central/central_report.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "views/report_lines.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: velmora-central report --conninfo <conninfo> --station <name> --shift <1-4> "
                         "--date <yyyy-mm-dd>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "report") return Usage();
    std::string conninfo, station, shiftText, dateText;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* v = a == "--conninfo" ? &conninfo : a == "--station" ? &station : a == "--shift" ? &shiftText
                       : a == "--date" ? &dateText : nullptr;
        if (!v || i + 1 >= args.size()) return Usage();
        *v = args[++i];
    }
    int y = 0, m = 0, d = 0;
    if (conninfo.empty() || station.empty() || shiftText.size() != 1 || shiftText[0] < '1' || shiftText[0] > '4' ||
        std::sscanf(dateText.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return Usage();
    try {
        central::PgConnection db(conninfo);
        const central::StationSettings settings = central::ReadStationSettings(db, station);
        if (!settings.found) {
            std::fprintf(stderr, "velmora-central: no station named %s\n", station.c_str());
            return 1;
        }
        GeneralSetup.Units = settings.units;
        if (settings.decimalPlaces >= 0) GeneralSetup.DecimalPlaces = static_cast<int16_t>(settings.decimalPlaces);
        SetPlaces();
        const ReportQuery q = central::ReadCentralReport(db, station, static_cast<int16_t>(shiftText[0] - '0'),
                                                         MakeDate(y, m, d));
        for (const ReportLine& line : ReportLines(settings.clientName, q))
            std::printf("%s\n", line.text.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-central: %s\n", e.what());
        return 1;
    }
}
