// picTrend: the trend of one sensor over one shift occurrence, painted from a TrendSeries.
// The same painting goes to the screen, a printer and a PDF page (PaintTrendChart), so
// what is printed is what was seen. The mouse over the chart picks a minute (hovered);
// screen readers get the chart as "Trend chart" with the latest values as its
// description and value.
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include "views/trend_series.h"

class QPainter;

namespace velmora::ui {

// Where the minutes of `series` lie when the chart is painted into `area` with the
// painter's font metrics of `font` (legend on top, value axis left, clock axis below).
QRectF TrendPlotRect(const QRect& area, const QFont& font, QPaintDevice* device, const TrendSeries& series);

// The minute index under x in a plot rectangle, or -1 outside the counted minutes.
long TrendIndexAtX(const QRectF& plot, const TrendSeries& series, double x);

// Paints the whole chart (legend, axes, lines, limits) into `area`.
void PaintTrendChart(QPainter& painter, const QRect& area, const TrendSeries& series);

class TrendChart final : public QWidget {
    Q_OBJECT
  public:
    explicit TrendChart(QWidget* parent = nullptr);

    void SetSeries(TrendSeries series);
    const TrendSeries& Series() const { return series_; }
    // The minute the mouse is over, -1 when none.
    long Hovered() const { return hovered_; }
    // The minute index under a point of the widget, -1 when none.
    long IndexAt(const QPoint& point) const;
    // Where the minutes lie in the widget.
    QRectF PlotRect() const;

  signals:
    void hovered(long index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SetHovered(long index);

    TrendSeries series_;
    long hovered_ = -1;
    QPixmap cache_; // the chart without the marker
};

} // namespace velmora::ui
