/*
 * Draws a trend series as a chart with a wrapped legend, a value axis of rounded ticks, hour marks
 * along the clock axis, dash-dotted limit lines and one line per series line, and maps a mouse x
 * back to a minute index. TrendPlotRect alone computes the plot area: PaintTrendChart draws into
 * it and TrendIndexAtX reads positions from it, so both agree only when given the same font,
 * device and series. TrendChart paints the chart once into a pixmap per series and size, then only
 * draws the hovered-minute marker over it, emitting hovered whenever that index changes. An
 * accessibility factory gives screen readers the series summary as the chart's description and
 * value.
 */
#include "ui/trend/trend_chart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/texts.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora::ui {

namespace {

constexpr const char* kChartName = "Trend chart";

struct LineStyle {
    QColor colour;
    Qt::PenStyle style;
    double width; // in tenths of the font's height
};

// Measured figures solid, the recomputed exponential ones dashed, limits dash-dotted.
const std::array<LineStyle, kTrendLineCount>& LineStyles() {
    // Indexed like series.lines: entry k styles line k, and lines past the end of this table are
    // neither drawn nor listed in the legend.
    static const std::array<LineStyle, kTrendLineCount> styles = {{
        {QColor(110, 110, 110), Qt::SolidLine, 0.8}, // minute average
        {QColor(0, 70, 200), Qt::SolidLine, 1.6},    // TWA so far
        {QColor(230, 120, 0), Qt::SolidLine, 1.6},   // rolling STEL
        {QColor(0, 140, 60), Qt::DashLine, 1.2},     // exponential 8-hour average
        {QColor(150, 40, 170), Qt::DashLine, 1.2},   // exponential STEL
    }};
    return styles;
}

const std::array<QColor, 3> kLimitColours = {QColor(200, 0, 0), QColor(150, 0, 60), QColor(90, 0, 0)};

// Limits past the third all take the last colour, e.g. the fifth limit (index 4) is drawn in the
// third one.
QColor LimitColour(size_t i) {
    return kLimitColours[std::min(i, kLimitColours.size() - 1)];
}

// Every size follows the font, so the screen, a 1200 dpi printer and a PDF page look alike.
struct Metrics {
    explicit Metrics(const QFont& font, QPaintDevice* device) : fm(font, device) {}
    QFontMetricsF fm;
    // Every size below is a multiple of the font's line height on the device painted on.
    double line() const { return fm.height(); }
    double pad() const { return fm.height() * 0.4; }
    double swatch() const { return fm.height() * 1.6; }
};

struct LegendEntry {
    QString text;
    QPen pen;
};

// Entries come in drawing order, one per styled line then one per limit; pen widths scale with
// unit but never drop below 1 device pixel.
std::vector<LegendEntry> Legend(const TrendSeries& series, double unit) {
    std::vector<LegendEntry> out;
    const auto& styles = LineStyles();
    for (size_t k = 0; k < series.lines.size() && k < styles.size(); ++k) {
        QPen pen(styles[k].colour, std::max(1.0, unit * styles[k].width), styles[k].style);
        out.push_back({QString::fromStdString(series.lines[k].name), pen});
    }
    for (size_t i = 0; i < series.limits.size(); ++i)
        out.push_back({QString::fromStdString(series.limits[i].name),
                       QPen(LimitColour(i), std::max(1.0, unit), Qt::DashDotLine)});
    return out;
}

// The legend's rows, laid out left to right and wrapped at `width`; returns its height.
double LegendHeight(const Metrics& m, const std::vector<LegendEntry>& legend, double width) {
    // Must wrap exactly as the legend drawing in PaintTrendChart does, or the plot would overlap
    // the legend or leave a gap below it; an entry starts a new row only when it is not first in
    // its row, so one entry wider than the width still takes a single row.
    double x = 0;
    int rows = legend.empty() ? 0 : 1;
    for (const LegendEntry& e : legend) {
        const double w = m.swatch() + m.pad() + m.fm.horizontalAdvance(e.text) + 2 * m.pad();
        if (x > 0 && x + w > width) {
            ++rows;
            x = 0;
        }
        x += w;
    }
    // Each row is 1.2 line heights; an empty legend takes no height at all.
    return rows * m.line() * 1.2;
}

QString AxisNumber(double v) {
    // At most six significant digits, e.g. 12.5 stays "12.5" while 1234567 becomes "1.23457e+06".
    return QString::number(v, 'g', 6);
}

int64_t TotalMinutes(const TrendSeries& s) {
    // Minutes from first to last inclusive, e.g. 480 to 539 gives 60; at least 1, so the x scale
    // never divides by zero.
    return std::max<int64_t>(s.last - s.first + 1, 1);
}

} // namespace

QRectF TrendPlotRect(const QRect& area, const QFont& font, QPaintDevice* device, const TrendSeries& series) {
    const Metrics m(font, device);
    // A tenth of a line height, the scale of LineStyle widths.
    const double unit = m.line() / 10;
    const double legend = LegendHeight(m, Legend(series, unit), area.width() - 2 * m.pad());
    double labelWidth = m.fm.horizontalAdvance(QStringLiteral("0"));
    // The widest tick label sets the left margin; the ticks cover the highest value plus 5%, the
    // same call PaintTrendChart makes, so labels and axis match.
    for (double t : NiceTicks(series.Highest() * 1.05, 6))
        labelWidth = std::max(labelWidth, m.fm.horizontalAdvance(AxisNumber(t)));
    const double left = area.left() + labelWidth + 2 * m.pad();
    const double top = area.top() + legend + m.line() * 1.8; // room for the unit above the axis
    // Half the width of "00:00" stays free on the right, so an hour label centred on the right
    // edge is not cut.
    const double right = area.right() - m.pad() - m.fm.horizontalAdvance(QStringLiteral("00:00")) / 2;
    // Room below the plot for the tick marks and the hour labels.
    const double bottom = area.bottom() - m.line() * 1.6;
    // A very small area still gives a plot at least 1 wide and 1 high.
    return QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
}

long TrendIndexAtX(const QRectF& plot, const TrendSeries& series, double x) {
    if (series.Count() == 0 || plot.width() <= 0 || x < plot.left() || x > plot.right()) return -1;
    // x is scaled over the whole minute span, not just the values present: on a plot 600 wide
    // spanning 60 minutes, x 105 past the left edge gives floor(10.5) = 10; an index at or past
    // Count() gives -1, as do an empty series and any x outside the plot.
    const auto i = static_cast<long>(std::floor((x - plot.left()) / plot.width() * static_cast<double>(TotalMinutes(series))));
    return i >= 0 && i < static_cast<long>(series.Count()) ? i : -1;
}

void PaintTrendChart(QPainter& p, const QRect& area, const TrendSeries& series) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const Metrics m(p.font(), p.device());
    const double unit = m.line() / 10;
    const QRectF plot = TrendPlotRect(area, p.font(), p.device(), series);
    const int64_t total = TotalMinutes(series);
    const std::vector<double> ticks = NiceTicks(series.Highest() * 1.05, 6);
    // The top tick is the scale's full height: yAt puts 0 at the plot's bottom and that tick at
    // its top.
    const double top = ticks.back();
    const auto xAt = [&](double minutes) { return plot.left() + minutes / static_cast<double>(total) * plot.width(); };
    const auto yAt = [&](double v) { return plot.bottom() - v / top * plot.height(); };

    // Legend.
    const std::vector<LegendEntry> legend = Legend(series, unit);
    double lx = area.left() + m.pad();
    double ly = area.top();
    for (const LegendEntry& e : legend) {
        const double w = m.swatch() + m.pad() + m.fm.horizontalAdvance(e.text) + 2 * m.pad();
        // Same wrapping test as LegendHeight, which is called with this inner width.
        if (lx > area.left() + m.pad() && lx + w > area.right() - m.pad()) {
            lx = area.left() + m.pad();
            ly += m.line() * 1.2;
        }
        // The swatch sits in the vertical middle of its 1.2-line row.
        const double mid = ly + m.line() * 0.6;
        p.setPen(e.pen);
        p.drawLine(QPointF(lx, mid), QPointF(lx + m.swatch(), mid));
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + m.swatch() + m.pad(), ly, w, m.line() * 1.2), Qt::AlignLeft | Qt::AlignVCenter,
                   e.text);
        lx += w;
    }

    // Value axis: grid lines and numbers; the unit above.
    const QPen grid(QColor(220, 220, 220), std::max(1.0, unit * 0.5));
    for (double t : ticks) {
        const double y = yAt(t);
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - m.line() / 2, plot.left() - area.left() - m.pad(), m.line()),
                   Qt::AlignRight | Qt::AlignVCenter, AxisNumber(t));
    }
    // The unit text goes 1.7 lines above the plot, inside the 1.8 lines TrendPlotRect keeps free
    // below the legend.
    p.drawText(QRectF(area.left(), plot.top() - m.line() * 1.7, plot.width(), m.line()),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(series.units));

    // Clock axis: a tick and the time at every full hour of the occurrence.
    if (series.occurrence.start != 0) {
        // Rounds first up to a whole hour, e.g. minute 485 gives 540; the loop ends at first +
        // total, the plot's right edge.
        const int64_t firstHour = (series.first + 59) / 60 * 60;
        for (int64_t h = firstHour; h <= series.first + total; h += 60) {
            const double x = xAt(static_cast<double>(h - series.first));
            p.setPen(grid);
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            p.setPen(Qt::black);
            p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + m.pad()));
            const QString text = QString::fromStdString(TrendSeries::MinuteText(h));
            const double w = m.fm.horizontalAdvance(text) + m.pad();
            p.drawText(QRectF(x - w / 2, plot.bottom() + m.pad(), w, m.line()), Qt::AlignCenter, text);
        }
    }
    p.setPen(QPen(Qt::black, std::max(1.0, unit * 0.8)));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Limits across the whole occurrence, each labelled at its right end.
    for (size_t i = 0; i < series.limits.size(); ++i) {
        const double y = yAt(series.limits[i].value);
        p.setPen(QPen(LimitColour(i), std::max(1.0, unit), Qt::DashDotLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString text = QString::fromStdString(series.limits[i].name);
        const double w = m.fm.horizontalAdvance(text) + m.pad();
        // Each limit's name sits just above its line, right-aligned at the plot's right edge.
        p.drawText(QRectF(plot.right() - w, y - m.line(), w, m.line()), Qt::AlignRight | Qt::AlignBottom, text);
    }

    // The lines: each minute's value at the minute's middle; a minute without a value
    // breaks the line, and a value alone between gaps is a dot.
    const auto& styles = LineStyles();
    for (size_t k = 0; k < series.lines.size() && k < styles.size(); ++k) {
        const std::vector<double>& v = series.lines[k].values;
        QPen pen(styles[k].colour, std::max(1.0, unit * styles[k].width), styles[k].style);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        QPainterPath path;
        bool open = false;
        // Each value sits at its minute's middle, i + 0.5; open means the previous minute had a
        // value, so the next point joins it.
        for (size_t i = 0; i < v.size(); ++i) {
            if (std::isnan(v[i])) {
                open = false;
                continue;
            }
            const QPointF point(xAt(static_cast<double>(i) + 0.5), yAt(v[i]));
            // A value with no value on either side is drawn as a point, since a path holding one
            // moveTo shows nothing.
            const bool alone = !open && (i + 1 >= v.size() || std::isnan(v[i + 1]));
            if (alone) {
                p.drawPoint(point);
            } else if (open) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
            }
            open = true;
        }
        p.drawPath(path);
    }
    p.restore();
}

namespace {

class TrendChartAccessible final : public QAccessibleWidget {
  public:
    explicit TrendChartAccessible(TrendChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override {
        // The cast holds because ChartFactory creates this interface only for TrendChart objects.
        const auto* chart = static_cast<const TrendChart*>(widget());
        if (t == QAccessible::Name) return QString::fromLatin1(kChartName);
        if (t == QAccessible::Description || t == QAccessible::Value)
            return QString::fromStdString(chart->Series().Summary());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ChartFactory(const QString&, QObject* object) {
    // Any other object gets null, which leaves it to Qt's other factories.
    if (auto* chart = qobject_cast<TrendChart*>(object)) return new TrendChartAccessible(chart);
    return nullptr;
}

} // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    // A function-local static is initialised once per process, so the factory is installed once
    // however many charts are built.
    static const bool installed = [] {
        QAccessible::installFactory(&ChartFactory);
        return true;
    }();
    (void)installed;
    // Mouse tracking delivers move events with no button held, which hovering needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAccessibleName(QString::fromLatin1(kChartName));
}

void TrendChart::SetSeries(TrendSeries series) {
    series_ = std::move(series);
    // Dropping the pixmap makes the next paint draw the chart again for the new series.
    cache_ = QPixmap();
    // A hover index past the new series' end is cleared, which emits hovered(-1) and so refreshes
    // the window's value line.
    if (hovered_ >= static_cast<long>(series_.Count())) SetHovered(-1);
    update();
    // Screen readers are told the description changed, since it is the new series' summary.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QRectF TrendChart::PlotRect() const {
    // Measured on the device the chart was painted on, so the mouse finds what it points at.
    QPaintDevice* device = cache_.isNull() ? static_cast<QPaintDevice*>(const_cast<TrendChart*>(this))
                                           : static_cast<QPaintDevice*>(const_cast<QPixmap*>(&cache_));
    return TrendPlotRect(rect(), font(), device, series_);
}

long TrendChart::IndexAt(const QPoint& point) const {
    return TrendIndexAtX(PlotRect(), series_, point.x());
}

void TrendChart::SetHovered(long index) {
    // Moves within one minute end here, so hovered is emitted and the widget repainted only when
    // the index changes.
    if (index == hovered_) return;
    hovered_ = index;
    update();
    emit hovered(index);
}

void TrendChart::paintEvent(QPaintEvent*) {
    Step("frmTrend.picTrend.Paint", [&] {
        // The chart is drawn once per series and size; the mouse only moves the marker.
        const qreal ratio = devicePixelRatioF();
        // Drawn again when there is no pixmap or the widget's size in device pixels changed, e.g.
        // a 400x300 widget at ratio 1.5 needs 600x450.
        if (cache_.isNull() || cache_.size() != size() * ratio) {
            cache_ = QPixmap(size() * ratio);
            // With the ratio set, the painter works in widget coordinates, so rect() covers the
            // whole pixmap.
            cache_.setDevicePixelRatio(ratio);
            cache_.fill(Qt::white);
            QPainter c(&cache_);
            c.setFont(font());
            PaintTrendChart(c, rect(), series_);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, cache_);
        if (hovered_ < 0) return;
        const QRectF plot = PlotRect();
        // The same x as the line points: the hovered minute's middle on the plot's minute scale.
        const double x = plot.left() + (static_cast<double>(hovered_) + 0.5) * plot.width() /
                                           static_cast<double>(TotalMinutes(series_));
        p.setPen(QPen(QColor(0, 0, 0, 140), 1, Qt::DotLine));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    });
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    // A pointer outside the plot horizontally gives -1 and clears the marker.
    SetHovered(IndexAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void TrendChart::leaveEvent(QEvent* event) {
    // Leaving the widget clears the marker and sends the value line back to the summary.
    SetHovered(-1);
    QWidget::leaveEvent(event);
}

} // namespace velmora::ui
