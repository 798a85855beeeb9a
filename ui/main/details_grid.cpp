/*
 * Holds the detail grid's text and colours in a table one row and one column larger than what the
 * view shows. Row 0 holds the column headers, column 0 holds the row headers, and data cells start
 * at 1. DetailsModel's setters address this 1-based table, while data and headerData map the
 * view's 0-based indexes onto it by adding one. Setters emit Qt change signals only for cells a
 * view reads, and SetText and SetCellBackColor emit nothing when the value is unchanged.
 * DetailsGrid is a fixed, read-only, unselectable QTableView over one such model, sized in twips.
 */
#include "ui/main/details_grid.h"

#include <QFont>
#include <QHeaderView>
#include <cmath>

#include "runtime/errors.h"
#include "ui/twips.h"
#include "ui/wincolour.h"

namespace velmora::ui {

// Starts with only the header cell (0, 0), so rowCount and columnCount both report zero.
DetailsModel::DetailsModel(QObject* parent) : QAbstractTableModel(parent) {
    Resize(0, 0);
}

// Each dimension gets one extra slot for the headers, so Resize(8, 2) holds 9 by 3 cells. Cells
// inside the new size keep their contents, and the model reset makes every view reread everything.
void DetailsModel::Resize(int rows, int cols) {
    beginResetModel();
    cells_.resize(static_cast<size_t>(rows) + 1);
    for (auto& r : cells_)
        r.resize(static_cast<size_t>(cols) + 1);
    rows_ = rows;
    cols_ = cols;
    endResetModel();
}

void DetailsModel::SetMaxRows(int rows) {
    if (rows < 0) throw VbError(kErrInvalidCall);
    Resize(rows, cols_);
}

void DetailsModel::SetMaxCols(int cols) {
    if (cols < 0) throw VbError(kErrInvalidCall);
    Resize(rows_, cols);
}

DetailsModel::Cell& DetailsModel::At(int row, int col) {
    // The upper bounds are inclusive because rows_ and cols_ are the last data indexes in the
    // 1-based table.
    if (row < 0 || row > rows_ || col < 0 || col > cols_) throw VbError(kErrSubscript);
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

const DetailsModel::Cell& DetailsModel::At(int row, int col) const {
    if (row < 0 || row > rows_ || col < 0 || col > cols_) throw VbError(kErrSubscript);
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void DetailsModel::SetText(int row, int col, const QString& text) {
    Cell& cell = At(row, col);
    if (cell.text == text) return;
    cell.text = text;
    // Row 0 holds the column headers, so cell (0, 3) is header section 2. A change in column 0
    // below row 0 emits no signal.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col > 0) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

QString DetailsModel::Text(int row, int col) const {
    return At(row, col).text;
}

void DetailsModel::SetBlockForeColor(int col1, int row1, int col2, int row2, int32_t colour) {
    // Both corners are checked first, so a block reaching outside the grid throws before any cell
    // changes.
    At(row1, col1);
    At(row2, col2);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            At(r, c).fore = colour;
    // The signal covers only the data part of the block: cells (0..3, 0..2) become view indexes
    // (0, 0) to (2, 1). A block lying wholly in row 0 or column 0 emits nothing.
    if (row2 >= 1 && col2 >= 1) {
        emit dataChanged(index(std::max(row1, 1) - 1, std::max(col1, 1) - 1), index(row2 - 1, col2 - 1),
                         {Qt::ForegroundRole});
    }
}

int32_t DetailsModel::ForeColor(int row, int col) const {
    return At(row, col).fore;
}

void DetailsModel::SetCellBackColor(int row, int col, const QColor& back, const QString& note) {
    Cell& cell = At(row, col);
    if (cell.back == back && cell.note == note) return;
    cell.back = back;
    cell.note = note;
    // Header cells keep the colour and note, but no view reads them.
    if (row >= 1 && col >= 1) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i, {Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
}

QColor DetailsModel::BackColor(int row, int col) const {
    return At(row, col).back;
}

void DetailsModel::SetDataBold(bool bold) {
    bold_ = bold;
    // One signal covers the whole data area; with no rows or columns there is no valid index to
    // name.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::FontRole});
}

int DetailsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}
int DetailsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant DetailsModel::data(const QModelIndex& i, int role) const {
    // Checking before At keeps an out-of-range index from throwing inside a Qt paint call.
    if (!i.isValid() || i.row() >= rows_ || i.column() >= cols_) return {};
    const Cell& cell = At(i.row() + 1, i.column() + 1);
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::ForegroundRole:
        // Cells hold a Windows-style integer colour, which FromWinColour converts for Qt.
        return FromWinColour(cell.fore);
    case Qt::BackgroundRole:
        // A null QVariant leaves the view's own background, the same as an unset colour.
        return cell.back.isValid() ? QVariant(cell.back) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return cell.note.isEmpty() ? QVariant() : QVariant(cell.note);
    case Qt::FontRole: {
        // A default font with only the weight set, so the data cells otherwise follow the
        // application font.
        QFont f;
        f.setBold(bold_);
        return f;
    }
    default:
        return {};
    }
}

// Only display text is served; header colours and fonts come from the view's style.
QVariant DetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= cols_) return {};
        return At(0, section + 1).text;
    }
    if (section < 0 || section >= rows_) return {};
    return At(section + 1, 0).text;
}

Qt::ItemFlags DetailsModel::flags(const QModelIndex& i) const {
    // Enabled but neither selectable nor editable, in line with the view's settings.
    return i.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

DetailsGrid::DetailsGrid(QWidget* parent) : QTableView(parent), model_(new DetailsModel(this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1); // first, or the style's minimum clamps the row height
    // The row height is given in twips and converted to pixels.
    verticalHeader()->setDefaultSectionSize(Twips(kGridDataRowTwips));
}

// Column 0 is the row-header strip, so its width goes to the vertical header, and a width of 0
// pixels hides that header. Widths are rounded to whole twips before conversion.
void DetailsGrid::SetColWidth(int col, double units) {
    if (col < 0 || col > model_->MaxCols()) throw VbError(kErrSubscript);
    const int px = Twips(static_cast<int>(std::lround(units * kGridColumnUnitTwips)));
    if (col == 0) {
        verticalHeader()->setVisible(px > 0);
        verticalHeader()->setFixedWidth(px);
        return;
    }
    setColumnWidth(col - 1, px);
}

// The header row's height uses the row unit, not the column unit.
void DetailsGrid::SetHeaderRowHeight(double units) {
    horizontalHeader()->setFixedHeight(Twips(static_cast<int>(std::lround(units * kGridRowUnitTwips))));
}

} // namespace velmora::ui
