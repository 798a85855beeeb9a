// velmora-central report --conninfo <conninfo> --station <name> --shift <1-4> --date <yyyy-mm-dd>
//                       [--pdf <file> | --csv <file>]
// Prints a station's shift report from the central database, line for line as the station
// prints it (the same lines, built by the same code from the central copy of its records
// and minute rows), or writes it as the station's report window exports it: the printed
// pages as PDF, the records as CSV. Run it under the station's time zone (TZ). Exit status:
// 0 done, 1 the database could not be read or the file not written, 2 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "central/central_report.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "views/report_lines.h"

#ifdef VELMORA_CENTRAL_EXPORT
#include <QGuiApplication>

#include "ui/report/report_export.h"
#endif

namespace {

int Usage() {
    std::fprintf(stderr, "usage: velmora-central report --conninfo <conninfo> --station <name> --shift <1-4> "
                         "--date <yyyy-mm-dd> [--pdf <file> | --csv <file>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "report") return Usage();
    std::string conninfo, station, shiftText, dateText, pdf, csv;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* v = a == "--conninfo" ? &conninfo : a == "--station" ? &station : a == "--shift" ? &shiftText
                       : a == "--date" ? &dateText : a == "--pdf" ? &pdf : a == "--csv" ? &csv : nullptr;
        if (!v || i + 1 >= args.size()) return Usage();
        *v = args[++i];
    }
    int y = 0, m = 0, d = 0;
    if (conninfo.empty() || station.empty() || shiftText.size() != 1 || shiftText[0] < '1' || shiftText[0] > '4' ||
        std::sscanf(dateText.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return Usage();
    if (!pdf.empty() && !csv.empty()) return Usage();
#ifndef VELMORA_CENTRAL_EXPORT
    if (!pdf.empty() || !csv.empty()) {
        std::fprintf(stderr, "velmora-central: built without the windows: text only\n");
        return 2;
    }
#endif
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
        const std::vector<ReportLine> lines = ReportLines(settings.clientName, q);
#ifdef VELMORA_CENTRAL_EXPORT
        if (!pdf.empty() || !csv.empty()) {
            // The pages are laid out with the fonts of a GUI session, offscreen.
            if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
            int qtArgc = 1;
            QGuiApplication app(qtArgc, argv);
            if (!pdf.empty()) ui::ExportPdf(pdf, lines);
            else ui::ExportCsv(csv, q.records, GeneralSetup.Units);
            return 0;
        }
#endif
        for (const ReportLine& line : lines)
            std::printf("%s\n", line.text.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-central: %s\n", e.what());
        return 1;
    }
}
