/*
 * Builds the trend window from its twips layout, putting a TrendChart where picTrend is drawn, and
 * wires the chart's hover signal and the three buttons. ShowSeries sets the caption, hands the
 * series to the chart and refreshes the value line. ShowValue fills that line with the hovered
 * minute's text, or the series summary, and lays the window out again when the line needs more
 * height. PlaceControls stacks buttons, value line and chart from the bottom up, so the chart
 * takes whatever the window gains. Print and Save as PDF tell the user in a message box when the
 * file or paper they asked for did not appear.
 */
#include "ui/trend/frm_trend.h"

#include <QFileDialog>
#include <algorithm>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "engine/paths.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "support/utils.h"
#include "ui/help.h"
#include "ui/report/report_notes.h"
#include "ui/trend/frm_trend_layout.h"
#include "ui/trend/trend_chart.h"
#include "ui/trend/trend_print.h"
#include "ui/twips.h"

namespace velmora::ui {

FrmTrend::FrmTrend(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QString::fromLatin1(kFrmTrendLayout[0].name));
    setWindowTitle(QString::fromLatin1(kFrmTrendLayout[0].caption));
    // Only picTrend is built here, as a TrendChart, so the Get<TrendChart> below finds that type;
    // every other control gets null from this factory.
    const BuiltLayout built = BuildLayout(this, kFrmTrendLayout, [](const ControlSpec& c, QWidget* p) -> QWidget* {
        return std::string_view(c.name) == "picTrend" ? new TrendChart(p) : nullptr;
    });
    picTrend_ = built.Get<TrendChart>("picTrend");
    lblTrendValue_ = built.Get<QLabel>("lblTrendValue");
    // With wrapping on, heightForWidth in ValueHeight reports the height of the whole text at a
    // given width.
    lblTrendValue_->setWordWrap(true);
    cmdPrint_ = built.Get<QPushButton>("cmdPrint");
    cmdPdf_ = built.Get<QPushButton>("cmdPdf");
    cmdClose_ = built.Get<QPushButton>("cmdClose");
    connect(picTrend_, &TrendChart::hovered, this, [this](long index) { ShowValue(index); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(cmdPdf_, &QPushButton::clicked, this, [this] { PdfClicked(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { Step("frmTrend.cmdClose", [&] { close(); }); });
    // Small enough to sit beside the main window, large enough for the legend and buttons.
    setMinimumSize(TwipsSize(6000, 4200));
    // The first size is the layout's form size, set after the minimum so the minimum cannot cut
    // it.
    resize(FormClientSize(kFrmTrendLayout));
    AddHelpKey(this);
}

QString FrmTrend::Caption(const TrendSeries& s) {
    // A sensor number of 0 or below stands for no selection, whatever the rest of the series
    // holds.
    if (s.sensor < 1) return QStringLiteral("Trend - no sensor selected");
    QString caption = QStringLiteral("Trend - %1/ %2").arg(s.sensor).arg(QString::fromStdString(s.sensorName));
    // The shift part appears only for a shift above 0, e.g. sensor 3 in shift 2 gives "Trend - 3/
    // <name> - Shift 2".
    if (s.shift > 0) caption += QStringLiteral(" - Shift %1").arg(s.shift);
    return caption;
}

const TrendSeries& FrmTrend::Series() const {
    return picTrend_->Series();
}

QString FrmTrend::ValueText() const {
    return lblTrendValue_->text();
}

void FrmTrend::ShowSeries(TrendSeries series) {
    setWindowTitle(Caption(series));
    picTrend_->SetSeries(std::move(series));
    // The hovered index stays if it still lies within the new series, so the line is filled again
    // from the new values, or from the summary when it is -1.
    ShowValue(picTrend_->Hovered());
}

void FrmTrend::ShowValue(long index) {
    // Away from the chart, the line shows the latest minute.
    const TrendSeries& s = picTrend_->Series();
    const QString text = QString::fromStdString(index >= 0 ? s.ValueText(static_cast<size_t>(index)) : s.Summary());
    lblTrendValue_->setText(text);
    lblTrendValue_->setToolTip(text);
    lblTrendValue_->setAccessibleDescription(text);
    // ValueHeight(false) never goes below the current height, so the controls are placed again
    // only when a longer text needs more room than the label has.
    if (ValueHeight(false) != lblTrendValue_->height()) PlaceControls();
}

int FrmTrend::ValueHeight(bool mayShrink) const {
    // The label's width as PlaceControls gives it: the window less two 120-twip margins, and at
    // least 1 for a very narrow window.
    const int width = std::max(1, this->width() - 2 * Twips(120));
    // At least 420 twips, the label's height in the layout.
    const int needed = std::max(Twips(420), lblTrendValue_->heightForWidth(width));
    // Without mayShrink the current height is a floor, e.g. a label sized for three lines keeps
    // three while a two-line text is shown.
    return mayShrink ? needed : std::max(needed, lblTrendValue_->height());
}

PrintOutcome FrmTrend::PrintClicked() {
    constexpr const char* tag = "frmTrend.cmdPrint";
    PrintOutcome outcome;
    Step(tag, [&] {
        // The outcome says whether it printed and, if not, the PDF path it wrote instead, empty
        // when there is none.
        outcome = PrintTrend(Series(), tag);
        if (outcome.printed) return;
        // The user at the window expects paper: say where the trend went instead.
        const std::string text = outcome.pdf.empty()
                                     ? std::string("The trend could not be printed.")
                                     : "There is no printer to print on: the trend was saved as" + NL(1) + outcome.pdf;
        Ui().MessageBox(text, kProgramTitle, MsgButtons::OK, MsgIcon::Information);
    });
    // Returned so code that presses the button directly learns what happened.
    return outcome;
}

void FrmTrend::PdfClicked() {
    Step("frmTrend.cmdPdf", [&] {
        // The trend as it is now: a tick may re-read it while the dialog is open.
        const TrendSeries series = Series();
        QFileDialog dialog(this, QStringLiteral("Save Trend as PDF"), QString::fromStdString(ExportFolder()));
        dialog.setObjectName(QStringLiteral("dlgTrendPdf"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("PDF document (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(QString::fromStdString(TrendPdfName(series, 1)));
        // Cancelling, or accepting with no file, writes nothing and shows no message.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        QString path = dialog.selectedFiles().first();
        // A name with no extension gets .pdf, e.g. "week" becomes "week.pdf".
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
        try {
            ExportTrendPdf(path.toStdString(), series);
            // The folder is remembered only after the export succeeds, so a failed one keeps the
            // previous default.
            RememberExportFolder(path.toStdString());
        } catch (...) {
            // The user asked for this file and waits for it: say it is not there.
            const VbError e = CurrentError();
            Ui().MessageBox("The trend could not be saved as " + path.toStdString() + "." + NL(2) + e.Description(),
                            kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation);
            // Rethrown after the message, so the error still leaves through Step as any other
            // would.
            throw;
        }
    });
}

void FrmTrend::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Step("frmTrend.Resize", [&] {
        // Only a resize lets the label shrink to what its text needs at the new width; the rest is
        // then placed around that height.
        lblTrendValue_->resize(lblTrendValue_->width(), ValueHeight(true));
        PlaceControls();
    });
}

void FrmTrend::PlaceControls() {
    // Margins and the button row as drawn; the chart takes the rest.
    const int w = width();
    const int h = height();
    const int margin = Twips(120);
    // With the layout's 7200-twip height: buttons at 6600, label at 6600 - 120 - 420 = 6060, chart
    // from 120 with height 6060 - 240 + 60 = 5880, ending 60 twips above the label as drawn.
    const int buttonsTop = h - Twips(600);
    const int labelHeight = ValueHeight(false);
    const int labelTop = buttonsTop - Twips(120) - labelHeight;
    picTrend_->setGeometry(margin, margin, std::max(1, w - 2 * margin), std::max(1, labelTop - 2 * margin + Twips(60)));
    lblTrendValue_->setGeometry(margin, labelTop, std::max(1, w - 2 * margin), labelHeight);
    // Buttons are placed right to left from the right margin, Close first, with 120 twips between
    // them and their built sizes kept: Close at 11400 - 120 - 1380 = 9900, Save as PDF at 9780 -
    // 1700 = 8080.
    int right = w - margin;
    for (QPushButton* b : {cmdClose_, cmdPdf_, cmdPrint_}) {
        b->move(right - b->width(), buttonsTop);
        right -= b->width() + Twips(120);
    }
}

} // namespace velmora::ui
