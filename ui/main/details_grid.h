// The detail grid of the main window: a small table whose cells are addressed as the
// layouts name them, data rows and columns counted from 1, row 0 being the header.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace velmora::ui {

class DetailsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DetailsModel(QObject* parent = nullptr);

    // Dimensions in data rows and columns; existing texts and colours are kept where they fit.
    void SetMaxRows(int rows);
    void SetMaxCols(int cols);
    int MaxRows() const { return rows_; }
    int MaxCols() const { return cols_; }

    // Row 0 is the header row; a cell outside the grid is error 9.
    void SetText(int row, int col, const QString& text);
    QString Text(int row, int col) const;

    // Text colour (Windows colour value) of a block of data cells.
    void SetBlockForeColor(int col1, int row1, int col2, int row2, int32_t colour);
    int32_t ForeColor(int row, int col) const;

    // Back colour of one data cell (an invalid colour: the grid's own) and the words that
    // say the same to someone who cannot see the colour (tooltip and accessible description).
    void SetCellBackColor(int row, int col, const QColor& back, const QString& note);
    QColor BackColor(int row, int col) const;

    void SetDataBold(bool bold);
    bool DataBold() const { return bold_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Cell {
        QString text;
        int32_t fore = 0;
        QColor back;
        QString note;
    };
    Cell& At(int row, int col);
    const Cell& At(int row, int col) const;
    void Resize(int rows, int cols);

    int rows_ = 0;
    int cols_ = 0;
    bool bold_ = false;
    std::vector<std::vector<Cell>> cells_; // [row 0..rows][col 0..cols]; column 0 is the row header
};

// The grid's own size units: a column-width unit is 120 twips and a row-height unit is a
// point (20 twips), so the layout's 10.7 + 25 columns fill the 4335-twip grid.
inline constexpr double kGridColumnUnitTwips = 120.0;
inline constexpr double kGridRowUnitTwips = 20.0;
inline constexpr int kGridDataRowTwips = 240;

class DetailsGrid final : public QTableView {
    Q_OBJECT
  public:
    explicit DetailsGrid(QWidget* parent = nullptr);
    DetailsModel& Model() { return *model_; }

    // Width of a column in grid units; column 0 is the row header (0 hides it).
    void SetColWidth(int col, double units);
    void SetHeaderRowHeight(double units);

  private:
    DetailsModel* model_;
};

} // namespace velmora::ui
