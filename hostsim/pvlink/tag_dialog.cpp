/*
 * Shows a picker that lists every tag of one kind and returns the number the user chose.
 * TagRowsModel holds one row per tag and refills names and values from SnapshotTags on a
 * one-second timer. TagFilter sits between that model and the table view and hides the rows that
 * do not match the filter box. The dialog reads its choice through the filter and maps it back to
 * a source row. ShowTagNumberDialog runs the dialog only on the GUI thread of a running
 * QApplication; in every other case it hands back the caller's current number.
 */
#include "hostsim/pvlink/tag_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "hostsim/pvlink/host_tags.h"
#include "tag_table.h"

namespace hostsim::pvlink {

namespace {

// These values are both the model's column indexes and the indexes into headerData's titles, so
// ColumnCount must stay last.
enum Column { NumberColumn, TagColumn, NameColumn, ValueColumn, ColumnCount };

constexpr int kRefreshMs = 1000;

// Any kind other than Input gets the output count.
int32_t TagsOf(Kind kind) {
    return kind == Kind::Input ? kInputTags : kOutputTags;
}

// Every tag of one kind, row r being number r + 1, with the names and values of the last
// refresh (none while the table cannot be read).
class TagRowsModel : public QAbstractTableModel {
  public:
    // Filling the rows at construction means the first paint already shows names and values.
    TagRowsModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) { Refresh(); }

    void Refresh() {
        rows_ = SnapshotTags(kind_);
        // Only the Name and Value columns are announced as changed, since Number and Tag depend on
        // nothing but the row. The row count is fixed by the kind, so no reset is needed even when
        // rows_ empties.
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, ValueColumn),
                         {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
    // SnapshotTags returns an empty list when there is no usable table, so empty rows mean the
    // table is unreadable.
    bool Readable() const { return !rows_.empty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : TagsOf(kind_);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // rows_ can be shorter than rowCount (empty while unreadable), so the Name and Value cases
        // below check the row against rows_.size().
        if (!index.isValid() || index.row() >= rowCount()) return {};
        if (role == Qt::TextAlignmentRole)
            return index.column() == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        const auto row = static_cast<size_t>(index.row());
        switch (index.column()) {
        case NumberColumn:
            // Number is one-based: row 0 shows 1.
            return index.row() + 1;
        case TagColumn:
            return static_cast<qlonglong>(TagNumber({kind_, index.row()}));
        case NameColumn:
            return row < rows_.size() ? QString::fromLatin1(rows_[row].name) : QString();
        case ValueColumn:
            // A tag without a reading, or a refresh that failed, shows an empty cell rather than
            // 0.
            return row < rows_.size() && rows_[row].hasValue
                       ? QString::fromStdString(ShortestText(rows_[row].value))
                       : QString();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[ColumnCount] = {"Number", "Tag", "Name", "Value"};
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
    }

  private:
    Kind kind_;
    std::vector<TagRow> rows_;
};

// Keeps the rows whose number, host tag number or name holds the filter text (letter
// case aside).
class TagFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetText(const QString& text) {
        // Trimming means a stray space cannot hide every row; invalidateFilter runs
        // filterAcceptsRow again over all rows.
        text_ = text.trimmed();
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (text_.isEmpty()) return true;
        // Values are not searched. The match is a substring of the shown text, so "12" keeps
        // numbers 12, 112 and 120, for example.
        for (const int column : {NumberColumn, TagColumn, NameColumn}) {
            if (sourceModel()
                    ->index(row, column, parent)
                    .data()
                    .toString()
                    .contains(text_, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

  private:
    QString text_;
};

class TagNumberDialog : public QDialog {
  public:
    // model_, filter_ and timer_ are parented to the dialog at once; filterBox_, view_ and status_
    // become its children when the layout below takes them in.
    TagNumberDialog(QWidget* owner, Kind kind, int32_t currentNumber, const QString& title)
        : QDialog(owner), model_(new TagRowsModel(kind, this)), filter_(new TagFilter(this)),
          filterBox_(new QLineEdit), view_(new QTableView), status_(new QLabel), timer_(new QTimer(this)) {
        setObjectName("dlgTagNumber");
        setWindowTitle(title);
        setAccessibleName(title);
        // With an owner, only that window is blocked while the dialog is open.
        if (owner) setWindowModality(Qt::WindowModal);

        const bool input = kind == Kind::Input;
        auto* range =
            new QLabel(input ? tr("Input tags 1..1024")
                             : tr("Output tags 2001..4048, numbered 1..2048 (tag 2001 is number 1)"));
        range->setObjectName("lblKind");
        range->setWordWrap(true);

        auto* filterLabel = new QLabel(tr("&Filter:"));
        filterLabel->setObjectName("lblFilter");
        filterLabel->setBuddy(filterBox_);
        filterBox_->setObjectName("txtFilter");
        filterBox_->setAccessibleName(tr("Filter"));
        filterBox_->setPlaceholderText(tr("Tag number or name"));
        filterBox_->setClearButtonEnabled(true);
        // This routes the box's key presses through eventFilter below.
        filterBox_->installEventFilter(this);
        auto* filterRow = new QHBoxLayout;
        filterRow->addWidget(filterLabel);
        filterRow->addWidget(filterBox_, 1);

        filter_->setSourceModel(model_);
        view_->setObjectName("lstTags");
        view_->setAccessibleName(input ? tr("Input tags") : tr("Output tags"));
        view_->setModel(filter_);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->hide();
        view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
        view_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        view_->setColumnHidden(TagColumn, input); // an input tag's number is the tag
        view_->setFocusPolicy(Qt::StrongFocus);

        status_->setObjectName("lblStatus");

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->setObjectName("fraButtons");
        ok_ = buttons->button(QDialogButtonBox::Ok);
        ok_->setObjectName("cmdOK");
        ok_->setAccessibleName(tr("OK"));
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        cancel->setObjectName("cmdCancel");
        cancel->setAccessibleName(tr("Cancel"));

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(range);
        layout->addLayout(filterRow);
        layout->addWidget(view_, 1);
        layout->addWidget(status_);
        layout->addWidget(buttons);
        resize(440, 480);

        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Double-click or Enter accepts only when a row is actually selected.
        connect(view_, &QAbstractItemView::activated, this, [this] {
            if (Chosen() > 0) accept();
        });
        // The filter must change before the selection is repaired, because KeepARowSelected looks
        // at the rows that remain visible.
        connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
            filter_->SetText(text);
            KeepARowSelected();
        });
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { ok_->setEnabled(Chosen() > 0); });
        timer_->setObjectName("tmrRefresh");
        // The rows are refilled before the status line, since ShowStatus reads Readable from the
        // fresh rows.
        connect(timer_, &QTimer::timeout, this, [this] {
            model_->Refresh();
            ShowStatus();
        });

        // An out-of-range current number simply leaves nothing selected. While the filter is still
        // empty, the proxy row equals the source row.
        if (currentNumber >= 1 && currentNumber <= TagsOf(kind)) {
            const QModelIndex at = filter_->mapFromSource(model_->index(currentNumber - 1, NumberColumn));
            view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        }
        ok_->setEnabled(Chosen() > 0);
        ShowStatus();
        filterBox_->setFocus();
        timer_->start(kRefreshMs);
    }

    // The number within the kind of the selected row; 0 when no row is selected.
    int32_t Chosen() const {
        const QModelIndexList rows = view_->selectionModel()->selectedRows(NumberColumn);
        // The selection is in the filter's rows, so the row is mapped back first. For example, if
        // only number 112 is listed, proxy row 0 maps to source row 111, which returns 112.
        return rows.isEmpty() ? 0 : filter_->mapToSource(rows.first()).row() + 1;
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        const QModelIndex current = view_->currentIndex();
        // Scrolling waits for the show event, because before that the view has no size to centre
        // in.
        if (current.isValid()) view_->scrollTo(current, QAbstractItemView::PositionAtCenter);
    }

    // The arrow and page keys in the filter box move through the list, so a tag can be
    // found and picked without leaving the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == filterBox_ && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Returning true consumes the key, so the line edit does not also act on it.
                QCoreApplication::sendEvent(view_, event);
                return true;
            default:
                break;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

  private:
    // After the filter changed: the selected row when it is still listed, else the first
    // row listed, so Enter picks what the filter found.
    void KeepARowSelected() {
        // Chosen() drops to 0 when the filter hides the selected row, because the proxy then no
        // longer holds it.
        if (Chosen() == 0 && filter_->rowCount() > 0)
            view_->selectionModel()->setCurrentIndex(filter_->index(0, NumberColumn),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        const QModelIndex current = view_->currentIndex();
        if (current.isValid()) view_->scrollTo(current);
        ok_->setEnabled(Chosen() > 0);
    }

    void ShowStatus() {
        status_->setText(model_->Readable()
                             ? QString()
                             : tr("The host's tag table cannot be read; names and values are not shown."));
        // The status line takes space only while there is something to say.
        status_->setVisible(!model_->Readable());
    }

    TagRowsModel* model_;
    TagFilter* filter_;
    QLineEdit* filterBox_;
    QTableView* view_;
    QLabel* status_;
    QTimer* timer_;
    // This is assigned in the constructor body from the button box; nullptr until then.
    QPushButton* ok_ = nullptr;
};

} // namespace

int32_t ShowTagNumberDialog(intptr_t ownerWindow, int32_t kind, int32_t currentNumber, const char* title) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication, off its thread, or for a kind other than 0 or 1, no widget can be
    // made, so the caller's number comes back unchanged.
    if (!app || QThread::currentThread() != app->thread() || (kind != 0 && kind != 1)) return currentNumber;
    // The handle is looked up among this process's widgets; the dialog is then owned by that
    // widget's top-level window.
    QWidget* owner = ownerWindow ? QWidget::find(static_cast<WId>(ownerWindow)) : nullptr;
    if (owner) owner = owner->window();

    // Held by a guarded pointer: closing the owner window while the dialog is open deletes
    // the dialog with it.
    QPointer<TagNumberDialog> dialog = new TagNumberDialog(owner, static_cast<Kind>(kind), currentNumber,
                                                           QString::fromLatin1(title ? title : ""));
    // exec runs a nested event loop, during which the owner, and the dialog with it, can be
    // destroyed.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) return currentNumber;
    // A dialog that was cancelled counts the same as one with no row selected.
    const int32_t chosen = accepted ? dialog->Chosen() : 0;
    delete dialog;
    // Both a cancelled dialog and an empty selection return currentNumber.
    return chosen > 0 ? chosen : currentNumber;
}

} // namespace hostsim::pvlink
