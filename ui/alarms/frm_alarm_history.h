// frmAlarmHistory: every line of the alarm log in a range of local days, newest first,
// filtered by sensor, state and text, with who acknowledged, shelved or took an alarm out
// of service and why, the alarm performance figures of the range, and Export CSV, Export
// PDF and Print as the shift report has them. Opened from Options > Alarm History of the
// main and the report window; a plain window, never modal, sizable (the list takes the
// space it gains).
//
// The log is read when the window opens and again by Show when the file changed since;
// a year of a large site reads in well under a second (BM_AlarmHistoryOpen). The list
// reads back only the lines it draws.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ui/report/report_print.h"
#include "views/alarm_history.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace velmora::ui {

// The list's rows: entries of the history, read back from the log as they are drawn.
class AlarmHistoryModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Time, Sensor, Name, Shift, Figure, Value, Limit, State, Event, By, Reason, ShelvedUntil, Count };
    explicit AlarmHistoryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void Show(const AlarmHistory* history, const std::vector<uint32_t>* shown);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const AlarmLogText& TextOf(int row) const;
    const AlarmHistory* history_ = nullptr;
    const std::vector<uint32_t>* shown_ = nullptr;
    mutable std::unordered_map<int, AlarmLogText> cache_;
};

class FrmAlarmHistory final : public QWidget {
    Q_OBJECT
  public:
    explicit FrmAlarmHistory(QWidget* parent = nullptr);

    // Reads the log when it changed since the last read (or was never read), then shows
    // the lines of the filter.
    void Reload();
    // The filter of the controls, the lines it shows and the figures of its range.
    AlarmFilter Filter() const;
    void ShowFiltered();
    void SetRange(const QDate& first, const QDate& last);

    const AlarmHistory& History() const { return history_; }
    const std::vector<uint32_t>& Shown() const { return shown_; }
    QString LinesText() const;
    QString FiguresText() const;
    // The document printed and saved as PDF.
    std::vector<ReportLine> Document() const;

    // The buttons' handlers, callable as the user would trigger them.
    void ExportCsvClicked();
    void ExportPdfClicked();
    PrintOutcome PrintClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FillSensors();
    void PlaceControls();
    std::string RangeText() const;
    void Export(bool csv);

    AlarmHistory history_;
    std::vector<uint32_t> shown_;
    std::vector<std::string> figureLines_;
    int64_t readSize_ = -1;
    int64_t readTime_ = 0;
    AlarmHistoryModel* model_ = nullptr;
    QDateEdit* dtpFrom_ = nullptr;
    QDateEdit* dtpTo_ = nullptr;
    QComboBox* cboSensor_ = nullptr;
    QComboBox* cboState_ = nullptr;
    QLineEdit* txtText_ = nullptr;
    QLabel* lblLines_ = nullptr;
    QPushButton* cmdShow_ = nullptr;
    QTableView* grdHistory_ = nullptr;
    QLabel* lblFigures_ = nullptr;
    QPlainTextEdit* txtFigures_ = nullptr;
    QPushButton* cmdExportCsv_ = nullptr;
    QPushButton* cmdExportPdf_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// The one alarm history window: made on first use, hidden when closed and shown again
// (with the log read again if it grew) by the next request.
class AlarmHistoryWindow {
  public:
    AlarmHistoryWindow() = default;
    ~AlarmHistoryWindow();
    AlarmHistoryWindow(const AlarmHistoryWindow&) = delete;
    AlarmHistoryWindow& operator=(const AlarmHistoryWindow&) = delete;

    FrmAlarmHistory* Loaded() const { return frm_; }
    void Open();

  private:
    QPointer<FrmAlarmHistory> frm_;
};

} // namespace velmora::ui
