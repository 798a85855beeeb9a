// The tag monitor's list: one row per listed tag with its number, name and value, read
// live from the host's tag table. The value of an input tag can be typed in, as a reading
// from the field; output tags are the program's, so they are shown, never written.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "tag_table.h"

namespace hostsim {

class TagListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { NumberColumn, NameColumn, ValueColumn, ColumnCount };

    // The table must outlive the model (or be replaced first); nullptr: no table, no rows.
    // Lists the tags with a value or a name.
    explicit TagListModel(TagTable* table, QObject* parent = nullptr);

    // Shows another table from now on (the host put a new one in place, or there is none).
    void SetTable(TagTable* table);
    const TagTable* Table() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A number typed into the value of an input tag goes into the table at once; anything
    // else is refused (false) and changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Every tag instead of those with a value or a name.
    void SetShowAll(bool all);
    bool ShowAll() const { return showAll_; }
    // Only tags whose number or name holds the text (letter case aside); empty: no filter.
    void SetFilterText(const QString& text);

    // Rereads the table: tags that have come to qualify are added, names and values shown
    // anew. Rows are kept as they are when only values changed, so an edit in progress
    // stays open.
    void Refresh();

    TagRef TagAt(int row) const { return rows_.at(static_cast<size_t>(row)); }
    // The row of a tag number; -1 when it is not listed.
    int RowOf(long tagNumber) const;

    bool AutoloaderRunning() const { return table_ && table_->AutoloaderRunning(); }
    void SetAutoloaderRunning(bool running) {
        if (table_) table_->SetAutoloaderRunning(running);
    }

  private:
    std::vector<TagRef> Listed() const;
    bool Qualifies(TagRef tag) const;

    TagTable* table_;
    std::vector<TagRef> rows_;
    bool showAll_ = false;
    QString filter_;
};

} // namespace hostsim
