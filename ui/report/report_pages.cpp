/*
 * Paints report lines onto a paged device (a printer or a PDF writer) in two passes. The first
 * pass measures every line, giving lines wider than the page their word-wrapped height. The second
 * pass lays the lines out top to bottom, starting a new page when the next line, or a whole sensor
 * block, would cross the footer's clearance. Every page gets a centred footer of the title, the
 * status line and the page number. The progress callback is asked at each page break and at the
 * end; a false answer makes PaintPages return 0.
 */
#include "ui/report/report_pages.h"

#include <algorithm>
#include <vector>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>

namespace velmora::ui {

namespace {
int FlagsOf(const ReportLine& line) {
    // Top alignment makes a wrapped line start at its own y position.
    return (line.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}
} // namespace

namespace {
const QString kShiftReportTitle = QStringLiteral("VelmoraII Shift Report");

// E.g. title "Alarm History", status "Shift2: ..." and page 3 give "Alarm History - Shift2: ... -
// Page 3".
QString Footer(const QString& title, const std::string& statusLine, int page) {
    return title + QStringLiteral(" - ") + QString::fromStdString(statusLine) + QStringLiteral(" - Page ") +
           QString::number(page);
}
} // namespace

QString ReportFooter(const std::string& statusLine, int page) {
    return Footer(kShiftReportTitle, statusLine, page);
}

void PrepareReportPdf(QPdfWriter& pdf) {
    PreparePdf(pdf, kShiftReportTitle);
}

void PreparePdf(QPdfWriter& pdf, const QString& title) {
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("VelmoraII"));
    // The margins are, in order, left, top and right 15 mm and bottom 12 mm.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                  QPageLayout::Millimeter));
}

int PaintReportPages(QPagedPaintDevice& device, const std::vector<ReportLine>& lines,
                     const PageProgress& progress) {
    return PaintPages(device, lines, kShiftReportTitle, progress);
}

int PaintPages(QPagedPaintDevice& device, const std::vector<ReportLine>& lines, const QString& title,
               const PageProgress& progress) {
    QPainter painter;
    // When the painter cannot start on the device, nothing is painted and the result is 0.
    if (!painter.begin(&device)) return 0;
    QFont body(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 10);
    QFont bold = body;
    bold.setBold(true);
    QFont small = body;
    small.setPointSize(8);
    // Metrics are taken for the device, so heights are in its units at its resolution.
    const QFontMetricsF bodyMetrics(body, &device);
    const double lineHeight = bodyMetrics.lineSpacing();
    const QRectF page(0, 0, device.width(), device.height());
    const QFontMetricsF footerMetrics(small, &device);
    // The footer sits on the last line of the page, one empty line below the report.
    const double footerTop = page.height() - footerMetrics.lineSpacing();
    // The report content must end one body line above the footer.
    const double bottom = footerTop - lineHeight;
    // With fewer lines than the status line's index, the footer's status part is empty.
    const std::string status = lines.size() > kStatusLine ? lines[kStatusLine].text : std::string();

    int pageNo = 1;
    double y = 0;
    const auto footer = [&] {
        painter.setFont(small);
        painter.drawText(QRectF(0, footerTop, page.width(), footerMetrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop, Footer(title, status, pageNo));
    };
    // Every line measured first: a sensor's block is kept on one page as a whole, however
    // many of its lines wrap.
    const QFontMetricsF boldMetrics(bold, &device);
    std::vector<double> heights(lines.size(), lineHeight);
    std::vector<char> wraps(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReportLine& line = lines[i];
        const QFontMetricsF& metrics = line.bold ? boldMetrics : bodyMetrics;
        const QString text = QString::fromStdString(line.text);
        // A line that fits keeps the single body line height and is drawn unwrapped.
        if (metrics.horizontalAdvance(text) <= page.width()) continue;
        wraps[i] = 1;
        // Measured with the same flags it is drawn with, so the reserved height matches the
        // wrapped text.
        heights[i] = metrics.boundingRect(page, FlagsOf(line) | Qt::TextWordWrap, text).height();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReportLine& line = lines[i];
        const QFont& font = line.bold ? bold : body;
        const QString text = QString::fromStdString(line.text);
        painter.setFont(font);
        const int flags = FlagsOf(line);
        const double height = heights[i];
        // A sensor's line and its figures (up to the next empty or sensor line) stay together.
        double needed = height;
        // For a sensor line, the heights of the following lines are added up to the next blank or
        // bold line.
        if (line.bold)
            for (size_t j = i + 1; j < lines.size() && !lines[j].bold && !lines[j].text.empty(); ++j)
                needed += heights[j];
        // At the top of a page (y = 0) the block is drawn even if it is taller than the page, so
        // an oversized block cannot cause endless page breaks.
        if (y > 0 && y + needed > bottom) {
            footer();
            // The callback gets the number of lines already placed before this one.
            if (progress && !progress(i, lines.size())) {
                painter.end();
                return 0;
            }
            if (!device.newPage()) break;
            ++pageNo;
            y = 0;
            // The footer switched to the small font, so the line's font is set again.
            painter.setFont(font);
        }
        painter.drawText(QRectF(0, y, page.width(), height), flags | (wraps[i] ? Qt::TextWordWrap : 0), text);
        y += height;
    }
    footer();
    if (progress && !progress(lines.size(), lines.size())) {
        painter.end();
        return 0;
    }
    // A painter that fails to finish yields 0, even though pages were painted.
    return painter.end() ? pageNo : 0;
}

} // namespace velmora::ui
