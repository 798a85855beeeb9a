// The one trend window of the program: made on first use, hidden when closed and shown
// again by the next request, so it keeps its place and size.
//
// It follows the main window: the sensor selected in the sensor list and the shift of the
// selected panel. Of that shift it shows the running occurrence, or, between occurrences,
// the one that ended last (ShownOccurrence) - the selection the main window's detail panel
// shows, so the chart and the panel beside it always speak of the same figures.
//
// It re-reads the store only while shown, and only when something it shows has moved on:
// another sensor or shift selected, another occurrence, or a minute stored. The main
// window tells it after every rebuild of its detail panel (each scan and each click);
// the check costs a comparison, the re-read one query of one sensor's minutes.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>

#include "ui/trend/frm_trend.h"

namespace velmora::ui {

struct TrendSelection {
    int16_t sensor = 0;
    int16_t shift = 0;
};

class TrendWindow {
  public:
    explicit TrendWindow(std::function<TrendSelection()> selection);
    ~TrendWindow();
    TrendWindow(const TrendWindow&) = delete;
    TrendWindow& operator=(const TrendWindow&) = delete;

    // The window, nullptr before the first Open.
    FrmTrend* Loaded() const { return frm_; }
    // Makes the window if needed, reads the selection's trend, shows and raises it.
    void Open();
    // While the window is shown: reads the trend again if the selection, its occurrence
    // or the stored minutes may have changed since the last read.
    void Refresh();

  private:
    struct Shown {
        int16_t sensor = -1;
        int16_t shift = -1;
        double start = 0;
        double stop = 0;
        int64_t minute = 0;     // the clock's minute at the read
        int16_t lastMinute = 0; // the minute sequence's marker at the read
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;
    void Read(const Shown& now);

    std::function<TrendSelection()> selection_;
    QPointer<FrmTrend> frm_;
    Shown shown_;
};

} // namespace velmora::ui
