// The report grid's rows: one column of text lines, the sensor lines bold, the heading
// centred. The grid spdReport views it; printing and export read the same lines.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <vector>

#include "views/report_lines.h"

namespace velmora::ui {

class ReportModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ReportModel(QObject* parent = nullptr);

    // Replaces every line at once (a report of a thousand sensors is nine thousand lines).
    void SetLines(std::vector<ReportLine> lines);
    const std::vector<ReportLine>& Lines() const { return lines_; }
    // The text of row `row` (1-based, as the grid counts); "" outside the grid.
    std::string Text(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<ReportLine> lines_;
};

} // namespace velmora::ui
