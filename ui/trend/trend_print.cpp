/*
 * Turns a TrendSeries into one printed or PDF page. TrendHeading builds the text lines, and
 * PaintTrendPage stacks them (the first in a larger bold font) and hands the rest of the page to
 * PaintTrendChart. PrintTrend packs the file name, PDF setup and page painter as callbacks for
 * PrintOrSavePdf. ExportTrendPdf paints the same page through a QSaveFile, so `path` is replaced
 * only after painting and commit both succeed. PrepareTrendPdf serves both paths, so every PDF
 * gets the same title and A4 landscape layout.
 */
#include "ui/trend/trend_print.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <optional>

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"
#include "ui/report/report_notes.h"
#include "ui/trend/trend_chart.h"

namespace velmora::ui {

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A stored local time with its UTC offset; in the hour the clocks go back the first
// pass's (the minute history's date alone does not say which).
std::string Stamp(double date, const char* pattern) {
    return FormatDate(date, pattern) + " " + OffsetText(UtcOffsetOf(date));
}

void PrepareTrendPdf(QPdfWriter& pdf, const TrendSeries& series) {
    // The title is the copy-1 file name with its four-character ".pdf" ending cut off, e.g.
    // "2004-03-05 Shift 1 Sensor 2 Trend".
    pdf.setTitle(Text(TrendPdfName(series, 1)).chopped(4));
    pdf.setCreator(QStringLiteral("VelmoraII"));
    // 12 mm margins on every side of a landscape A4 page.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                  QPageLayout::Millimeter));
}

} // namespace

QStringList TrendHeading(const TrendSeries& t) {
    // Units get a leading space only when there are any, so figures read "1.2 ppm" or just "1.2".
    const std::string u = t.units.empty() ? std::string() : " " + t.units;
    QStringList lines;
    lines << Text(GeneralSetup.ClientName.empty() ? std::string("Trend") : GeneralSetup.ClientName + " - Trend");
    std::string who = "Sensor " + std::to_string(t.sensor) + " " + t.sensorName + ", shift " + std::to_string(t.shift);
    // A zero start leaves the line with sensor and shift only, with no times and no in-progress
    // note.
    if (t.occurrence.start != 0) {
        who += ": " + Stamp(t.occurrence.start, "mmm dd, yyyy hh:nn") + " to " + Stamp(t.occurrence.stop, "mmm dd, yyyy hh:nn");
        // Minutes up to the stop minute are still to come: the page shows a shift not yet over.
        const auto shown = static_cast<int64_t>(t.Count());
        // The last shown minute is first + shown - 1, and the shift is unfinished while that is
        // below last. E.g. first 100, 30 shown, last 579: 129 < 579, so the note is added.
        if (t.first + shown - 1 < t.last) {
            // The as-of time is MinuteAt at index Count(), or the occurrence's start when no
            // minute is shown yet.
            const double asOf = shown > 0 ? t.MinuteAt(t.Count()) : t.occurrence.start;
            who += ", " + InProgressText(asOf);
        }
    }
    lines << Text(who);
    std::string figures = "8-h TWA (sum/480) " + FormatValue(static_cast<float>(t.figures.twa)) + u +
                          "; highest 15-min rolling mean " + FormatValue(static_cast<float>(t.figures.stel)) + u;
    if (t.figures.stelEnd != 0) figures += " ending " + Stamp(t.figures.stelEnd, "hh:nn");
    figures += "; minutes stored " + std::to_string(t.figures.minutes);
    lines << Text(figures);
    // The TWA against the 8-hour limit, the highest rolling mean against the STEL limit, the
    // highest minute average against the ceiling and the lowest against the low limits.
    double highestMinute = 0;
    std::optional<float> lowestMinute;
    // v == v is false only for NaN, so missing minutes are skipped. With no lines, or only NaN
    // values, lowestMinute stays empty and highestMinute stays 0.
    if (!t.lines.empty())
        for (double v : t.lines[kLineMinuteAverage].values)
            if (v == v) {
                highestMinute = std::max(highestMinute, v);
                lowestMinute = std::min(lowestMinute.value_or(static_cast<float>(v)), static_cast<float>(v));
            }
    const LimitsReached reached =
        LimitsOf(t.sensor, static_cast<float>(t.figures.twa), static_cast<float>(t.figures.stel),
                 static_cast<float>(highestMinute), lowestMinute);
    // The limits text is appended only when LimitsOf knows the sensor and the series carries
    // limits; otherwise the line is the summary alone.
    lines << Text(t.Summary() + (reached.sensorKnown && !t.limits.empty() ? " " + ReachedText(reached) : ""));
    return lines;
}

bool PaintTrendPage(QPagedPaintDevice& device, const TrendSeries& series) {
    device.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    // Nothing has been drawn yet, so a false return lets ExportTrendPdf cancel the file.
    if (!p.begin(&device)) return false;
    const QFont body(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 9);
    QFont bold = body;
    bold.setPointSize(12);
    bold.setBold(true);
    const QRect page(0, 0, device.width(), device.height());
    int y = 0;
    const QStringList heading = TrendHeading(series);
    for (int i = 0; i < heading.size(); ++i) {
        p.setFont(i == 0 ? bold : body);
        // Each line is measured with word wrap across the full page width before it is drawn, so a
        // long line takes several rows and y moves below all of them.
        const QRect box = p.boundingRect(QRect(0, y, page.width(), page.height()), Qt::TextWordWrap, heading[i]);
        p.drawText(box, Qt::TextWordWrap, heading[i]);
        y = box.bottom() + p.fontMetrics().height() / 3;
    }
    p.setFont(body);
    // The chart starts half a line below the heading and gets page.bottom() - y of height, so its
    // legend and axes fit in what is left of the page.
    PaintTrendChart(p, QRect(0, y + p.fontMetrics().height() / 2, page.width(), page.bottom() - y), series);
    return p.end();
}

std::string TrendPdfName(const TrendSeries& t, int copy) {
    const double day = t.occurrence.start != 0 ? t.occurrence.start : 0;
    std::string name = FormatDate(day, "yyyy-mm-dd") + " Shift " + std::to_string(t.shift) + " Sensor " +
                       std::to_string(t.sensor) + " Trend";
    // Copy 1 has no suffix; copy 3 gives "... Trend (3).pdf".
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + ".pdf";
}

PrintOutcome PrintTrend(const TrendSeries& series, const char* proc) {
    // The job holds references to series and lives only for this call.
    const PrintJob job{"the trend", [&series](int copy) { return TrendPdfName(series, copy); },
                       [&series](QPdfWriter& pdf) { PrepareTrendPdf(pdf, series); },
                       [&series](QPagedPaintDevice& device) { return PaintTrendPage(device, series); }};
    return PrintOrSavePdf(job, proc);
}

void ExportTrendPdf(const std::string& path, const TrendSeries& series) {
    QSaveFile file(Text(path));
    if (!file.open(QIODevice::WriteOnly)) throw VbError(kErrPathFileAccess, file.errorString().toStdString());
    bool painted = false;
    {
        // The writer is scoped so it is gone before the file is committed or cancelled.
        QPdfWriter pdf(&file);
        PrepareTrendPdf(pdf, series);
        painted = PaintTrendPage(pdf, series);
    }
    if (!painted) {
        // cancelWriting drops the temporary file, leaving any existing file at path as it was.
        file.cancelWriting();
        throw VbError(kErrDeviceIO);
    }
    // commit is the step that replaces path; when it fails, it raises with the file's error text.
    if (!file.commit()) throw VbError(kErrDeviceIO, file.errorString().toStdString());
}

} // namespace velmora::ui
