// frmTrend: the trend chart of the sensor and shift selected in the main window (see
// TrendWindow for which occurrence and when it is re-read), the values of the minute under
// the mouse, and Print, Save as PDF and Close. A plain window beside the main window,
// never modal; sizable, the chart takes the space the window gains.
#pragma once

#include <QWidget>
#include <functional>

#include "ui/report/report_print.h"
#include "views/trend_series.h"

class QLabel;
class QPushButton;

namespace velmora::ui {

class TrendChart;

class FrmTrend final : public QWidget {
    Q_OBJECT
  public:
    explicit FrmTrend(QWidget* parent = nullptr);

    // Shows `series`: caption, chart and the value line.
    void ShowSeries(TrendSeries series);
    const TrendSeries& Series() const;
    TrendChart* Chart() const { return picTrend_; }
    QString ValueText() const;

    // The buttons' handlers, callable as the user would trigger them.
    PrintOutcome PrintClicked();
    void PdfClicked();

    // "Trend - <n>/ <sensor name> - Shift <s>" (the sensor as the main window's list names it).
    static QString Caption(const TrendSeries& series);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowValue(long index);
    void PlaceControls();
    // The reading's height: its whole text at the window's width, at least two lines'
    // room as drawn; it grows with a longer text (limits set) and shrinks only when the
    // window is resized, so the chart does not jump while the mouse moves over it.
    int ValueHeight(bool mayShrink) const;

    TrendChart* picTrend_ = nullptr;
    QLabel* lblTrendValue_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdPdf_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

} // namespace velmora::ui
