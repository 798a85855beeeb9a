/*
 * Turns the alarm history into CSV text and files, and prints it or saves it as PDF through the
 * report's print job. AlarmCsvRow joins fields the entry holds (sensor number, level) with fields
 * parsed from its log line. ExportAlarmCsv writes batches of rows to a QSaveFile and commits it
 * only when every row has been written.
 */
#include "ui/alarms/alarm_history_export.h"

#include <QPageLayout>
#include <QSaveFile>

#include "runtime/errors.h"
#include "ui/report/report_export.h"

namespace velmora::ui {

namespace {
// The log writes "-" for a field it leaves out, and that becomes an empty cell; any other text
// goes through CsvField for quoting.
std::string Cell(std::string_view field) {
    return field == "-" ? std::string() : CsvField(std::string(field));
}
} // namespace

std::string AlarmCsvHeader() {
    return "Time,Sensor_No,Sensor_Name,Shift,Figure,Value,Limit,State,Event,Password_Level,User,Reason,"
           "Shelved_Until\r\n";
}

std::string AlarmCsvRow(const AlarmHistory& history, uint32_t entry, std::string_view line) {
    const AlarmLogText text{std::string(line)};
    const AlarmHistoryEntry& e = history.Entry(entry);
    // The time comes from the line's text and the sensor number from the entry. The level column
    // sits between Event and User to match the header's order.
    std::string row = Cell(text.Field(kFieldTime)) + "," + std::to_string(e.sensor);
    for (AlarmLogField f : {kFieldName, kFieldShift, kFieldFigure, kFieldValue, kFieldLimit, kFieldState, kFieldEvent})
        row += "," + Cell(text.Field(f));
    // An older acknowledgement names its level in its state.
    row += "," + (e.level >= 0 ? std::to_string(e.level) : std::string());
    for (AlarmLogField f : {kFieldUser, kFieldReason, kFieldShelvedUntil}) row += "," + Cell(text.Field(f));
    return row + "\r\n";
}

bool ExportAlarmCsv(const std::string& path, const AlarmHistory& history, const std::vector<uint32_t>& shown,
                    const PageProgress& progress) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw VbError(kErrPathFileAccess, file.errorString().toStdString());
    std::string chunk = AlarmCsvHeader();
    size_t done = 0;
    bool cancelled = false;
    history.ForEachLine(shown, [&](uint32_t entry, std::string_view line) {
        chunk += AlarmCsvRow(history, entry, line);
        // Every 512 rows the batch is written and progress is asked. With 1300 rows the checks
        // fall at 512 and 1024, and the last 276 rows are written after the walk.
        if (++done % 512 == 0) {
            file.write(chunk.data(), static_cast<qint64>(chunk.size()));
            chunk.clear();
            if (progress && !progress(done, shown.size())) {
                cancelled = true;
                // The callback returns false to ask ForEachLine to stop once the user cancels.
                return false;
            }
        }
        return true;
    });
    if (cancelled) {
        // cancelWriting discards the temporary file, so a cancelled export never replaces a file
        // already at `path`.
        file.cancelWriting();
        return false;
    }
    file.write(chunk.data(), static_cast<qint64>(chunk.size()));
    // commit moves the finished file into place. A failure raises, so a false return always means
    // the export was cancelled.
    if (!file.commit()) throw VbError(kErrDeviceIO, file.errorString().toStdString());
    return true;
}

std::string AlarmHistoryPdfName(const std::string& firstDay, const std::string& lastDay, int copy) {
    std::string name = "Alarm History " + firstDay + " to " + lastDay;
    // Copy 1 gets no number and copy 3 gives "... (3).pdf".
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + ".pdf";
}

PrintOutcome PrintAlarmHistory(const std::vector<ReportLine>& lines, const std::string& firstDay,
                               const std::string& lastDay, const char* proc) {
    const PrintJob job{"the alarm history",
                       [firstDay, lastDay](int copy) { return AlarmHistoryPdfName(firstDay, lastDay, copy); },
                       [](QPdfWriter& pdf) { PreparePdf(pdf, kAlarmHistoryPagesTitle); },
                       [&lines](QPagedPaintDevice& device) {
                           // Portrait is set on whichever device, printer or PDF writer, before
                           // painting. The painter reports success only when at least one page was
                           // painted.
                           device.setPageOrientation(QPageLayout::Portrait);
                           return PaintPages(device, lines, kAlarmHistoryPagesTitle) > 0;
                       }};
    return PrintOrSavePdf(job, proc);
}

} // namespace velmora::ui
