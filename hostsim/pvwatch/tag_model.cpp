/*
 * Keeps rows_, the tags that pass Qualifies, sorted by tag number with all input tags before
 * output tags. Listed rebuilds that list by walking every in-range index of both kinds; the
 * setters and SetTable replace rows_ under a model reset, while Refresh only inserts newly
 * qualifying tags so existing rows and an open editor survive. Names and values are read from the
 * table at each data call; rows_ only says which tags to show. With a null table every list is
 * empty.
 */
#include "hostsim/pvwatch/tag_model.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace hostsim {

namespace {

bool SameTag(TagRef a, TagRef b) {
    return a.kind == b.kind && a.index == b.index;
}

// Input tags list before output tags, each by index: the order of their numbers.
bool Before(TagRef a, TagRef b) {
    // RowOf's binary search and Refresh's std::includes rely on rows_ being sorted by this order.
    return TagNumber(a) < TagNumber(b);
}

} // namespace

TagListModel::TagListModel(TagTable* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    rows_ = Listed(); // after every member it reads is set
}

void TagListModel::SetTable(TagTable* table) {
    beginResetModel();
    table_ = table;
    rows_ = Listed();
    endResetModel();
}

int TagListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TagListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TagListModel::data(const QModelIndex& index, int role) const {
    // The row check guards indexes that outlived a shrinking list; the table is read below, so
    // none means no data.
    if (!index.isValid() || index.row() >= rowCount() || !table_) return {};
    const TagRef tag = TagAt(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case NumberColumn:
        return static_cast<qlonglong>(TagNumber(tag));
    case NameColumn:
        return QString::fromLatin1(table_->Name(tag.kind, tag.index));
    case ValueColumn:
        // A tag without a value shows blank rather than a number.
        return table_->HasValue(tag.kind, tag.index)
                   ? QString::fromStdString(ShortestText(table_->Value(tag.kind, tag.index)))
                   : QString();
    default:
        return {};
    }
}

QVariant TagListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NumberColumn:
        return tr("Tag");
    case NameColumn:
        return tr("Name");
    case ValueColumn:
        return tr("Value");
    default:
        return {};
    }
}

Qt::ItemFlags TagListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // This is also setData's gate, so output tags and the number and name columns are never
    // written.
    if (index.isValid() && index.column() == ValueColumn && index.row() < rowCount() &&
        TagAt(index.row()).kind == Kind::Input)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TagListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // A reading is written with a decimal point, whatever the desktop's language.
    bool ok = false;
    // The C locale takes "1.5" but refuses "1,5"; "inf" or "nan" may parse and are rejected just
    // below.
    const float reading = QLocale::c().toFloat(value.toString().trimmed(), &ok);
    if (!ok || !std::isfinite(reading)) return false;
    const TagRef tag = TagAt(index.row());
    // When the table refuses the value nothing is signalled and the edit fails.
    if (!table_ || !table_->SetValue(tag.kind, tag.index, reading)) return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void TagListModel::SetShowAll(bool all) {
    // Returning early avoids a reset, which would close an edit in progress.
    if (all == showAll_) return;
    showAll_ = all;
    beginResetModel();
    rows_ = Listed();
    endResetModel();
}

void TagListModel::SetFilterText(const QString& text) {
    // Compared after trimming, so "12 " following "12" changes nothing.
    if (text.trimmed() == filter_) return;
    filter_ = text.trimmed();
    beginResetModel();
    rows_ = Listed();
    endResetModel();
}

int TagListModel::RowOf(long tagNumber) const {
    const auto tag = TagFromNumber(tagNumber);
    if (!tag) return -1;
    // A tag that is not listed makes lower_bound land on the next listed tag, where SameTag fails
    // and -1 is returned.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), *tag, Before);
    return it != rows_.end() && SameTag(*it, *tag) ? static_cast<int>(it - rows_.begin()) : -1;
}

bool TagListModel::Qualifies(TagRef tag) const {
    // Without "All tags" a tag needs a value or a name; the filter then matches digits of the
    // number or the name in any letter case, e.g. "20" keeps tags 120 and 2005.
    if (!showAll_ && !table_->HasValue(tag.kind, tag.index) && !table_->HasName(tag.kind, tag.index))
        return false;
    if (filter_.isEmpty()) return true;
    return QString::number(TagNumber(tag)).contains(filter_) ||
           QString::fromLatin1(table_->Name(tag.kind, tag.index)).contains(filter_, Qt::CaseInsensitive);
}

std::vector<TagRef> TagListModel::Listed() const {
    std::vector<TagRef> listed;
    if (!table_) return listed;
    // Inputs first, each kind by ascending index, which is exactly the order Before expects;
    // InRange ends each walk at the first index past the kind's range.
    for (const Kind kind : {Kind::Input, Kind::Output})
        for (int32_t i = 0; TagTable::InRange(kind, i); ++i)
            if (Qualifies({kind, i})) listed.push_back({kind, i});
    return listed;
}

void TagListModel::Refresh() {
    const std::vector<TagRef> now = Listed();
    // Tags only come to qualify as long as the table and the filter stay the same, so the
    // new rows are put in where they belong; anything else (a tag renamed out of the
    // filter) rebuilds the list.
    const bool onlyAdded = std::includes(now.begin(), now.end(), rows_.begin(), rows_.end(), Before);
    if (!onlyAdded) {
        beginResetModel();
        rows_ = now;
        endResetModel();
        return;
    }
    size_t at = 0;
    // A merge walk: at moves through rows_, k through now. With rows_ {3,7} and now {1,3,5,7,9}, 1
    // is inserted at row 0, 5 at row 2, and 9 at row 4 once at reaches the end.
    for (size_t k = 0; k < now.size();) {
        if (at < rows_.size() && SameTag(rows_[at], now[k])) {
            ++at;
            ++k;
            continue;
        }
        // A run of new tags before rows_[at].
        size_t end = k;
        while (end < now.size() && !(at < rows_.size() && SameTag(rows_[at], now[end])))
            ++end;
        const int first = static_cast<int>(at);
        // Announcing the inserted range lets views shift selection and editors instead of
        // resetting.
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(end - k) - 1);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                     now.begin() + static_cast<std::ptrdiff_t>(k),
                     now.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        at += end - k;
        k = end;
    }
    // Any kept row may have a new name or value, so that whole band is reported; numbers never
    // change. An empty list has no valid index to report.
    if (!rows_.empty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, ValueColumn),
                         {Qt::DisplayRole, Qt::EditRole});
}

} // namespace hostsim
