/*
 * Presents the report lines as a flat one-column table. SetLines swaps the whole vector inside a
 * model reset, so attached views re-read every row. data maps each line's text, alignment and bold
 * flag onto display roles.
 */
#include "ui/report/report_model.h"

namespace velmora::ui {

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportModel::SetLines(std::vector<ReportLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

std::string ReportModel::Text(int row) const {
    // Rows are 1-based here: row 1 is lines_[0]; row 0 or past the end gives "".
    if (row < 1 || static_cast<size_t>(row) > lines_.size()) return {};
    return lines_[static_cast<size_t>(row - 1)].text;
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent (a child level) has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() < 0 ||
        static_cast<size_t>(index.row()) >= lines_.size())
        return {};
    const ReportLine& line = lines_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(line.text);
    case Qt::TextAlignmentRole:
        // Vertically centred always; horizontally centred only for heading lines, which are
        // centred.
        return QVariant::fromValue(Qt::AlignVCenter | (line.centred ? Qt::AlignHCenter : Qt::AlignLeft));
    case Qt::FontRole:
        if (line.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        // An empty variant lets the view keep its default font for non-bold lines.
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace velmora::ui
