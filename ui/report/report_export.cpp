#include "ui/report/report_export.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <string_view>

#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/texts.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"
#include "ui/report/report_notes.h"

namespace velmora::ui {

namespace {

// Local time with its UTC offset. A stored date does not say which pass of the hour the
// clocks go back it was taken in; such a time is given the first pass's offset.
std::string IsoTime(double date) {
    if (date == 0) return {};
    return IsoStampWithOffset(date, UtcOffsetOf(date));
}

// The standard figures from the minute history; empty cells where the file has none.
std::string StandardFields(const ReportRecord& r) {
    if (!r.standard) return ",,";
    const StandardFigures& f = *r.standard;
    return PlainNumber(static_cast<float>(f.twa)) + "," + PlainNumber(static_cast<float>(f.stel)) + "," +
           IsoTime(f.stelEnd);
}

// A limit as a field: empty when the sensor has none.
std::string LimitField(float limit) {
    return limit > 0 ? PlainNumber(limit) : std::string();
}

// The sensor's limits as configured now, and how far the record's stored figures went
// against them: its 8-hour average, its highest STEL and its maximum reading, and its
// minimum reading against the low limits.
std::string LimitFields(const ReportRecord& r) {
    const LimitsReached l = LimitsOf(r);
    if (!l.sensorKnown) return ",,,,,,";
    const AlarmLevel reached = l.Worst();
    const char* word = reached == AlarmLevel::Alarm     ? "limit"
                       : reached == AlarmLevel::Warning ? "action level"
                                                        : "";
    return LimitField(l.av8HrLimit) + "," + LimitField(l.stelLimit) + "," + LimitField(l.ceiling) + "," +
           std::to_string(l.actionLevel) + "," + LimitField(l.lowLimit) + "," + LimitField(l.lowActionLevel) + "," +
           word;
}

// "ended", or "in progress, as of 02:10 +0200"; empty when the time of the export is not known.
std::string StatusField(const ReportRecord& r, double asOf) {
    if (asOf == 0) return {};
    return InProgress(r, asOf) ? InProgressText(asOf) : std::string("ended");
}

QSaveFile& Open(QSaveFile& file, const std::string& path) {
    file.setFileName(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw VbError(kErrPathFileAccess, file.errorString().toStdString());
    return file;
}

void Commit(QSaveFile& file) {
    if (!file.commit()) throw VbError(kErrDeviceIO, file.errorString().toStdString());
}

} // namespace

std::string CsvField(const std::string& text) {
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvHeader() {
    // Each figure says how it was worked out: the running figures are exponential
    // averages, the standard ones come from the minute history.
    return "Shift,Start,Stop,Sensor_No,Sensor_Name,Units,Min,Min_Time,Max,Max_Time,"
           "8_Hr_Av (exponential; 1/480 a minute),"
           "Stel_1 (exponential; 1/15 a minute),Stel_1_Time,Stel_2 (exponential; 1/15 a minute),Stel_2_Time,"
           "Stel_3 (exponential; 1/15 a minute),Stel_3_Time,Stel_4 (exponential; 1/15 a minute),Stel_4_Time,"
           "8-hour TWA (sum of minute averages / 480),"
           "Highest 15-min STEL (rolling mean of minute averages),15-min STEL end,"
           "Av8Hr_Limit,Stel_Limit,Ceiling_Limit,Action_Level,Low_Limit,Low_Action_Level,Reached,Status\r\n";
}

std::string CsvRow(const ReportRecord& r, const std::string& units, double asOf) {
    std::string row = std::to_string(r.shift) + "," + IsoTime(r.start) + "," + IsoTime(r.stop) + "," +
                      std::to_string(r.sensorNo) + "," + CsvField(r.sensorName) + "," + CsvField(units) +
                      "," + PlainNumber(r.min) + "," + IsoTime(r.minTime) + "," + PlainNumber(r.max) + "," +
                      IsoTime(r.maxTime) + "," + PlainNumber(r.av8Hr);
    for (size_t k = 0; k < 4; ++k)
        row += "," + PlainNumber(r.stel[k]) + "," + IsoTime(r.stelTime[k]);
    return row + "," + StandardFields(r) + "," + LimitFields(r) + "," + StatusField(r, asOf) + "\r\n";
}

bool ExportCsv(const std::string& path, const std::vector<ReportRecord>& records, const std::string& units,
               const PageProgress& progress, double asOf, const std::vector<std::string>& sealLines) {
    QSaveFile file;
    Open(file, path);
    std::string chunk = CsvHeader();
    for (size_t i = 0; i < records.size(); ++i) {
        chunk += CsvRow(records[i], units, asOf);
        if ((i + 1) % 256 == 0) {
            file.write(chunk.data(), static_cast<qint64>(chunk.size()));
            chunk.clear();
            if (progress && !progress(i + 1, records.size())) {
                file.cancelWriting();
                return false;
            }
        }
    }
    for (const std::string& line : sealLines)
        chunk += CsvField(line) + "\r\n";
    file.write(chunk.data(), static_cast<qint64>(chunk.size()));
    Commit(file);
    return true;
}

bool ExportPdf(const std::string& path, const std::vector<ReportLine>& lines, const PageProgress& progress) {
    return ExportPagesPdf(path, lines, QStringLiteral("VelmoraII Shift Report"), progress);
}

bool ExportPagesPdf(const std::string& path, const std::vector<ReportLine>& lines, const QString& title,
                    const PageProgress& progress) {
    QSaveFile file;
    Open(file, path);
    bool cancelled = false;
    const PageProgress asked = [&](size_t done, size_t total) {
        cancelled = progress && !progress(done, total);
        return !cancelled;
    };
    int pages = 0;
    {
        QPdfWriter pdf(&file);
        PreparePdf(pdf, title);
        pages = PaintPages(pdf, lines, title, asked);
    }
    if (pages == 0) {
        file.cancelWriting();
        if (!cancelled) throw VbError(kErrDeviceIO);
        return false;
    }
    Commit(file);
    return true;
}

} // namespace velmora::ui
