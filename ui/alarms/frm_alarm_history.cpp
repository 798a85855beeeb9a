/*
 * Shows the alarm log as a filtered table with the alarm performance figures of the range, and
 * exports or prints what is shown. FrmAlarmHistory owns the loaded AlarmHistory and the vector of
 * shown entry indices. AlarmHistoryModel only points at both and parses line text lazily into a
 * bounded cache, so the model must be detached with Show(nullptr, nullptr) before either is
 * replaced. Reload reads the log again only when its size or modification time changed, then
 * ShowFiltered rebuilds the selection, the figures and the count label. AlarmHistoryWindow keeps a
 * single form, made on the first Open and reloaded on each one.
 */
#include "ui/alarms/frm_alarm_history.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <string_view>

#include "engine/alarms.h"
#include "engine/audit.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/utils.h"
#include "ui/alarms/alarm_history_export.h"
#include "ui/alarms/frm_alarm_history_layout.h"
#include "ui/help.h"
#include "ui/report/report_export.h"
#include "ui/report/report_notes.h"
#include "ui/twips.h"

namespace velmora::ui {

namespace {

// The export progress dialog appears only once an export has run this long, so short exports show
// no dialog.
constexpr int kProgressAfterMs = 400;
// Rows read back from the log and kept while the list is drawn and scrolled.
constexpr size_t kCachedRows = 1024;

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The log writes "-" for an absent field, and it is shown as an empty cell.
QString Given(std::string_view s) {
    return s == "-" ? QString() : Text(s);
}

// Dates from the pickers become the date values that RangeOfLocalDays and FormatDate take.
double DateValue(const QDate& d) {
    return MakeDate(d.year(), d.month(), d.day());
}

// The states offered by the state filter, in the log's order.
constexpr AlarmLogState kStates[] = {
    AlarmLogState::Normal,       AlarmLogState::Warning,      AlarmLogState::Alarm,
    AlarmLogState::AlarmAcknowledged, AlarmLogState::ReturnedUnacknowledged, AlarmLogState::Shelved,
    AlarmLogState::OutOfService, AlarmLogState::AcknowledgedOlder,
};

} // namespace

// The reset wraps the pointer change so the views drop every index. The cache is cleared as well,
// because its keys are row numbers of the old selection.
void AlarmHistoryModel::Show(const AlarmHistory* history, const std::vector<uint32_t>* shown) {
    beginResetModel();
    history_ = history;
    shown_ = shown;
    cache_.clear();
    endResetModel();
}

int AlarmHistoryModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows, and with no selection attached the list is
    // empty.
    return parent.isValid() || !shown_ ? 0 : static_cast<int>(shown_->size());
}

int AlarmHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count;
}

// The cache is keyed by row. A miss parses the line from the history, and once 1024 rows are held
// the whole cache is dropped at once, so memory stays bounded while scrolling. References into an
// unordered_map survive rehashing, so the returned text stays valid until a later miss clears the
// cache.
const AlarmLogText& AlarmHistoryModel::TextOf(int row) const {
    auto it = cache_.find(row);
    if (it != cache_.end()) return it->second;
    if (cache_.size() >= kCachedRows) cache_.clear();
    return cache_.emplace(row, history_->Text((*shown_)[static_cast<size_t>(row)])).first->second;
}

QVariant AlarmHistoryModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the current selection, because the view can ask for rows after a
    // reset.
    if (!history_ || !index.isValid() || index.row() >= rowCount()) return {};
    // Tooltips carry the same text as the cell, so a cut-off column can be read by hovering over
    // it.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const uint32_t i = (*shown_)[static_cast<size_t>(index.row())];
    const AlarmHistoryEntry& e = history_->Entry(i);
    const AlarmLogText& t = TextOf(index.row());
    switch (index.column()) {
    case Time:
        // The time is formatted by the history from the entry, not taken from the line's text.
        return QString::fromStdString(history_->TimeText(i));
    case Sensor:
        return static_cast<int>(e.sensor);
    case Name:
        return Text(t.Field(kFieldName));
    case Shift:
        return Given(t.Field(kFieldShift));
    case Figure:
        return Given(t.Field(kFieldFigure));
    case Value:
        return Given(t.Field(kFieldValue));
    case Limit:
        return Given(t.Field(kFieldLimit));
    case State:
        return Text(t.Field(kFieldState));
    case Event:
        return Given(t.Field(kFieldEvent));
    case By: {
        // Level 2 with user U gives "Level 2, U". A negative level is left out, which gives "U"
        // alone, and with neither the cell is empty.
        QString by = e.level >= 0 ? QStringLiteral("Level %1").arg(e.level) : QString();
        const QString user = Given(t.Field(kFieldUser));
        if (!user.isEmpty()) by += (by.isEmpty() ? QString() : QStringLiteral(", ")) + user;
        return by;
    }
    case Reason:
        return Given(t.Field(kFieldReason));
    case ShelvedUntil:
        // The "T" of an ISO time becomes a space for easier reading.
        return Given(t.Field(kFieldShelvedUntil)).replace(QLatin1Char('T'), QLatin1Char(' '));
    default:
        return {};
    }
}

QVariant AlarmHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeadings[] = {"Time",  "Sensor", "Name",  "Shift", "Figure", "Value",
                                            "Limit", "State",  "Event", "By",    "Reason", "Shelved until"};
    // The headings follow the Column enum's order, and a section outside it gets no heading.
    return section >= 0 && section < Count ? QString::fromLatin1(kHeadings[section]) : QVariant();
}

FrmAlarmHistory::FrmAlarmHistory(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The first layout entry describes the form itself: its object name and its caption.
    setObjectName(QString::fromLatin1(kFrmAlarmHistoryLayout[0].name));
    setWindowTitle(QString::fromLatin1(kFrmAlarmHistoryLayout[0].caption));
    const BuiltLayout built =
        BuildLayout(this, kFrmAlarmHistoryLayout, [](const ControlSpec& c, QWidget* p) -> QWidget* {
            const std::string_view name(c.name);
            if (name == "dtpFrom" || name == "dtpTo") {
                auto* d = new QDateEdit(p);
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                return d;
            }
            if (name == "grdHistory") return new QTableView(p);
            return nullptr;
        });
    dtpFrom_ = built.Get<QDateEdit>("dtpFrom");
    dtpTo_ = built.Get<QDateEdit>("dtpTo");
    cboSensor_ = built.Get<QComboBox>("cboSensor");
    cboState_ = built.Get<QComboBox>("cboState");
    txtText_ = built.Get<QLineEdit>("txtText");
    lblLines_ = built.Get<QLabel>("lblLines");
    cmdShow_ = built.Get<QPushButton>("cmdShow");
    grdHistory_ = built.Get<QTableView>("grdHistory");
    lblFigures_ = built.Get<QLabel>("lblFigures");
    txtFigures_ = built.Get<QPlainTextEdit>("txtFigures");
    cmdExportCsv_ = built.Get<QPushButton>("cmdExportCsv");
    cmdExportPdf_ = built.Get<QPushButton>("cmdExportPdf");
    cmdPrint_ = built.Get<QPushButton>("cmdPrint");
    cmdClose_ = built.Get<QPushButton>("cmdClose");

    // Item 0, "All states", carries no data. Each later item carries its AlarmLogState as an int,
    // which Filter reads back only when an index above 0 is chosen.
    cboState_->addItem(QStringLiteral("All states"));
    for (AlarmLogState s : kStates)
        cboState_->addItem(s == AlarmLogState::AcknowledgedOlder ? QStringLiteral("ACKNOWLEDGED (older lines)")
                                                                 : QString::fromLatin1(AlarmLogStateText(s)),
                           static_cast<int>(s));
    // This is the same "All sensors" item with data 0 that FillSensors recreates after each read.
    cboSensor_->addItem(QStringLiteral("All sensors"), 0);
    txtText_->setClearButtonEnabled(true);
    lblLines_->setText(QString());

    model_ = new AlarmHistoryModel(this);
    grdHistory_->setModel(model_);
    grdHistory_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistory_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistory_->setWordWrap(false);
    grdHistory_->verticalHeader()->setVisible(false);
    // A year of lines: every row the same height, so the list never measures them all.
    grdHistory_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdHistory_->verticalHeader()->setDefaultSectionSize(grdHistory_->fontMetrics().height() + 4);
    grdHistory_->horizontalHeader()->setStretchLastSection(true);
    // These are eleven widths in twips for the first eleven columns. The twelfth, Shelved until,
    // stretches to the right edge.
    const int widths[] = {3000, 720, 1700, 720, 1300, 720, 720, 2600, 1700, 1500, 3000};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c) grdHistory_->setColumnWidth(c, Twips(widths[c]));

    // The last seven days of the program's clock.
    const QDate today = QDate::fromString(QString::fromStdString(FormatDate(Now(), "yyyy-mm-dd")), Qt::ISODate);
    // The offset is -6 days because both ends of the range are included, which makes seven days.
    dtpFrom_->setDate(today.addDays(-6));
    dtpTo_->setDate(today);
    // Each filter control reruns ShowFiltered on what was already read. The text box filters only
    // on Enter, not on every keystroke.
    const auto refilter = [this] { Step("frmAlarmHistory.Filter", [&] { ShowFiltered(); }); };
    connect(dtpFrom_, &QDateEdit::dateChanged, this, refilter);
    connect(dtpTo_, &QDateEdit::dateChanged, this, refilter);
    connect(cboSensor_, &QComboBox::activated, this, refilter);
    connect(cboState_, &QComboBox::activated, this, refilter);
    connect(txtText_, &QLineEdit::returnPressed, this, refilter);
    // Only Show reads the log again.
    connect(cmdShow_, &QPushButton::clicked, this, [this] { Step("frmAlarmHistory.cmdShow", [&] { Reload(); }); });
    connect(cmdExportCsv_, &QPushButton::clicked, this, [this] { ExportCsvClicked(); });
    connect(cmdExportPdf_, &QPushButton::clicked, this, [this] { ExportPdfClicked(); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { Step("frmAlarmHistory.cmdClose", [&] { close(); }); });
    setMinimumSize(TwipsSize(11000, 6600));
    resize(FormClientSize(kFrmAlarmHistoryLayout));
    AddHelpKey(this);
}

void FrmAlarmHistory::SetRange(const QDate& first, const QDate& last) {
    // Both pickers' signals are blocked, so setting two dates filters once instead of after each
    // one. The log is not reread here.
    const QSignalBlocker a(dtpFrom_), b(dtpTo_);
    dtpFrom_->setDate(first);
    dtpTo_->setDate(last);
    ShowFiltered();
}

void FrmAlarmHistory::Reload() {
    const QFileInfo info(QString::fromStdString(AlarmLogPath()));
    // A missing log counts as size 0 and time 0, so when it appears later it is read.
    const int64_t size = info.exists() ? info.size() : 0;
    const int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    // The first call always reads, because readSize_ starts at -1.
    if (size != readSize_ || time != readTime_) {
        // The list points into the history: it lets go first.
        model_->Show(nullptr, nullptr);
        shown_.clear();
        // The old history is released before loading, so two copies are never held at once.
        // readSize_ is -1 during Load, so if Load raises, the next Reload tries again.
        history_ = AlarmHistory{};
        readSize_ = -1;
        history_ = AlarmHistory::Load(AlarmLogPath());
        readSize_ = size;
        readTime_ = time;
        // The sensor list changes only when a new log was read.
        FillSensors();
    }
    ShowFiltered();
}

void FrmAlarmHistory::FillSensors() {
    // The chosen sensor is kept by its number. If the new log lacks it, the choice falls back to
    // "All sensors". Signals are blocked so rebuilding the list does not refilter.
    const int chosen = cboSensor_->currentData().toInt();
    const QSignalBlocker block(cboSensor_);
    cboSensor_->clear();
    cboSensor_->addItem(QStringLiteral("All sensors"), 0);
    for (const AlarmHistory::SensorName& s : history_.Sensors())
        cboSensor_->addItem(QStringLiteral("%1/ %2").arg(s.sensor).arg(QString::fromStdString(s.name)), s.sensor);
    const int at = cboSensor_->findData(chosen);
    cboSensor_->setCurrentIndex(at < 0 ? 0 : at);
}

AlarmFilter FrmAlarmHistory::Filter() const {
    AlarmFilter f;
    QDate first = dtpFrom_->date(), last = dtpTo_->date();
    // A From date later than To is swapped rather than refused. RangeText, Export and PrintClicked
    // do the same.
    if (last < first) std::swap(first, last);
    f.range = RangeOfLocalDays(DateValue(first), DateValue(last));
    f.sensor = cboSensor_->currentData().toInt();
    // Index 0 leaves the state unset, so every state passes.
    if (cboState_->currentIndex() > 0) f.state = static_cast<AlarmLogState>(cboState_->currentData().toInt());
    f.text = txtText_->text().toStdString();
    return f;
}

void FrmAlarmHistory::ShowFiltered() {
    const AlarmFilter f = Filter();
    // The model is detached before shown_ is replaced and attached again to the new selection.
    model_->Show(nullptr, nullptr);
    shown_ = history_.Select(f);
    model_->Show(&history_, &shown_);
    // The figures are recomputed on each filter change against the clock's current UTC reading.
    const AlarmFigures figures = ComputeAlarmFigures(history_, f, ReadClock().utc);
    figureLines_ = AlarmFigureLines(history_, figures);
    QString figuresText;
    // The figure lines are joined with newlines, and trimmed drops the trailing one.
    for (const std::string& line : figureLines_) figuresText += QString::fromStdString(line) + QLatin1Char('\n');
    txtFigures_->setPlainText(figuresText.trimmed());
    // The C locale makes the counts read the same on every system, whatever the user's locale.
    const QLocale c = QLocale::c();
    QString lines = QStringLiteral("%1 lines shown of %2 in the log")
                        .arg(c.toString(static_cast<qulonglong>(shown_.size())))
                        .arg(c.toString(static_cast<qulonglong>(history_.Size())));
    const AlarmHistoryDamage& d = history_.Damage();
    // Damaged lines are left out, never guessed at: the operator is told how many and where.
    if (d.lines > 0)
        lines += QStringLiteral("; %1 damaged %2 left out (the first, line %3: %4)")
                     .arg(c.toString(static_cast<qulonglong>(d.lines)))
                     .arg(d.lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                     .arg(d.firstLine)
                     .arg(QString::fromStdString(d.firstWhy));
    lblLines_->setText(lines);
    lblLines_->setToolTip(lines);
    // The tooltip and the accessible description carry the full text, because the label can be cut
    // off when the window is narrow.
    lblLines_->setAccessibleDescription(lines);
}

QString FrmAlarmHistory::LinesText() const {
    return lblLines_->text();
}

QString FrmAlarmHistory::FiguresText() const {
    return txtFigures_->toPlainText();
}

std::string FrmAlarmHistory::RangeText() const {
    QDate first = dtpFrom_->date(), last = dtpTo_->date();
    if (last < first) std::swap(first, last);
    return FormatDate(DateValue(first), "mmm dd, yyyy") + " to " + FormatDate(DateValue(last), "mmm dd, yyyy");
}

// Only the filters that are set are named, joined by "; ", for example "sensor 4/ Pump; text
// \"high\"". The range is passed separately.
std::vector<ReportLine> FrmAlarmHistory::Document() const {
    std::string filter;
    const auto add = [&](const std::string& part) { filter += (filter.empty() ? "" : "; ") + part; };
    if (cboSensor_->currentIndex() > 0) add("sensor " + cboSensor_->currentText().toStdString());
    if (cboState_->currentIndex() > 0) add("state " + cboState_->currentText().toStdString());
    if (!txtText_->text().isEmpty()) add("text \"" + txtText_->text().toStdString() + "\"");
    return AlarmHistoryDocument(history_, shown_, GeneralSetup.ClientName, RangeText(), filter, figureLines_);
}

void FrmAlarmHistory::Export(bool csv) {
    Step(csv ? "frmAlarmHistory.cmdExportCsv" : "frmAlarmHistory.cmdExportPdf", [&] {
        QDate first = dtpFrom_->date(), last = dtpTo_->date();
        if (last < first) std::swap(first, last);
        // The CSV name reuses the PDF name with its four-character ".pdf" replaced by ".csv". Copy
        // 1 means no number in the name.
        std::string name = AlarmHistoryPdfName(first.toString(Qt::ISODate).toStdString(),
                                               last.toString(Qt::ISODate).toStdString(), 1);
        if (csv) name = name.substr(0, name.size() - 4) + ".csv";
        QFileDialog dialog(this, csv ? QStringLiteral("Export Alarm History as CSV")
                                     : QStringLiteral("Export Alarm History as PDF"),
                           QString::fromStdString(ExportFolder()));
        dialog.setObjectName(csv ? QStringLiteral("dlgAlarmCsv") : QStringLiteral("dlgAlarmPdf"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(csv ? QStringLiteral("CSV file (*.csv)") : QStringLiteral("PDF document (*.pdf)"));
        dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("pdf"));
        dialog.selectFile(QString::fromStdString(name));
        // Cancelling the dialog, or choosing no file, ends the step without an error.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        QString path = dialog.selectedFiles().first();
        // A name without an extension gets one here, in addition to setDefaultSuffix.
        if (QFileInfo(path).suffix().isEmpty()) path += csv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
        // The lines as they are now: the list may be read again while the file is written.
        const std::vector<uint32_t> shown = shown_;
        // The document is built only for PDF, while CSV walks the copied indices. The progress
        // maximum below is rows for CSV and document lines for PDF.
        const std::vector<ReportLine> lines = csv ? std::vector<ReportLine>{} : Document();
        QProgressDialog progress(QStringLiteral("Exporting the alarm history..."), QStringLiteral("Cancel"), 0,
                                 static_cast<int>(csv ? shown.size() : lines.size()), this);
        progress.setObjectName(QStringLiteral("dlgExportProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(kProgressAfterMs);
        // The step returns false once Cancel is pressed, and the exporters stop on that. The total
        // is ignored because the dialog's maximum is already set.
        const auto step = [&](size_t done, size_t) {
            progress.setValue(static_cast<int>(done));
            return !progress.wasCanceled();
        };
        try {
            const bool whole = csv ? ExportAlarmCsv(path.toStdString(), history_, shown, step)
                                   : ExportPagesPdf(path.toStdString(), lines, kAlarmHistoryPagesTitle, step);
            // The audit note is written only for a complete file. The folder is remembered even
            // after a cancel.
            if (whole) NoteAudit("Alarm history exported", RangeText(), "", path.toStdString());
            RememberExportFolder(path.toStdString());
        } catch (...) {
            // The user asked for this file and waits for it: say it is not there.
            const VbError e = CurrentError();
            // Once the user has been told, the error is rethrown so it still leaves the step.
            Ui().MessageBox("The alarm history could not be saved as " + path.toStdString() + "." + NL(2) +
                                e.Description(),
                            kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation);
            throw;
        }
    });
}

void FrmAlarmHistory::ExportCsvClicked() {
    Export(true);
}

void FrmAlarmHistory::ExportPdfClicked() {
    Export(false);
}

PrintOutcome FrmAlarmHistory::PrintClicked() {
    constexpr const char* tag = "frmAlarmHistory.cmdPrint";
    PrintOutcome outcome;
    Step(tag, [&] {
        QDate first = dtpFrom_->date(), last = dtpTo_->date();
        if (last < first) std::swap(first, last);
        outcome = PrintAlarmHistory(Document(), first.toString(Qt::ISODate).toStdString(),
                                    last.toString(Qt::ISODate).toStdString(), tag);
        // A printed job ends silently. Otherwise an empty pdf path means neither the printer nor
        // the PDF worked, and a path means the PDF was saved instead.
        if (outcome.printed) return;
        const std::string text = outcome.pdf.empty() ? std::string("The alarm history could not be printed.")
                                                     : "There is no printer to print on: the alarm history was saved as" +
                                                           NL(1) + outcome.pdf;
        Ui().MessageBox(text, kProgramTitle, MsgButtons::OK, MsgIcon::Information);
    });
    return outcome;
}

void FrmAlarmHistory::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The controls are placed after the base class has applied the new size.
    Step("frmAlarmHistory.Resize", [&] { PlaceControls(); });
}

void FrmAlarmHistory::PlaceControls() {
    // The filter frame and the figures keep their height; the list takes the rest, the
    // buttons stay at the bottom right.
    const int w = width(), h = height();
    const int margin = Twips(120);
    // The buttons sit 540 twips above the bottom. The figures keep their height 120 twips above
    // the buttons, and the list ends 100 twips above the figures label.
    const int buttonsTop = h - Twips(540);
    const int figuresTop = buttonsTop - Twips(120) - txtFigures_->height();
    // std::max(1, ...) keeps widths and heights positive when the window is made very small.
    const int inner = std::max(1, w - 2 * margin);
    if (QWidget* frame = findChild<QWidget*>(QStringLiteral("fraShow")))
        frame->resize(inner, frame->height());
    // The Show button stays 120 twips inside the frame's right edge, and the lines label takes the
    // room to its left.
    cmdShow_->move(inner - Twips(120) - cmdShow_->width(), cmdShow_->y());
    lblLines_->resize(std::max(1, cmdShow_->x() - lblLines_->x() - Twips(120)), lblLines_->height());
    txtFigures_->setGeometry(margin, figuresTop, inner, txtFigures_->height());
    lblFigures_->move(margin, figuresTop - Twips(320));
    // The list's top stays at 1320 twips, the top the layout gives grdHistory, and it takes all
    // the height down to the figures.
    grdHistory_->setGeometry(margin, Twips(1320), inner, std::max(1, lblFigures_->y() - Twips(100) - Twips(1320)));
    int right = w - margin;
    // The buttons are placed right to left starting from Close, each 120 twips apart.
    for (QPushButton* b : {cmdClose_, cmdPrint_, cmdExportPdf_, cmdExportCsv_}) {
        b->move(right - b->width(), buttonsTop);
        right -= b->width() + Twips(120);
    }
}

AlarmHistoryWindow::~AlarmHistoryWindow() {
    // The form has no parent, so it is deleted here. If it was already destroyed, the QPointer
    // gives null and the delete does nothing.
    delete frm_.data();
}

void AlarmHistoryWindow::Open() {
    Step("frmAlarmHistory.Open", [&] {
        // The form is made once. Later calls show and raise the same form, and Reload reads the
        // log again only if it changed.
        if (!frm_) frm_ = new FrmAlarmHistory;
        frm_->show();
        frm_->raise();
        frm_->activateWindow();
        frm_->Reload();
    });
}

} // namespace velmora::ui
