/*
 * Runs the verify tool as a child process on one store folder and follows it from the event loop.
 * Start resets the text box and builds a fresh VerifyRun sized by the folder's store-file count,
 * then starts the tool with the folder as its first argument. Output signals feed ReadLines, which
 * passes each line to the VerifyRun and echoes the lines it keeps. A finished or failed start goes
 * to Finish, which records the end once and colours the result. Stop detaches and kills the
 * process; Start, closeEvent and the destructor all call it, and CheckSealClicked reruns the tool
 * with seal arguments.
 */
#include "ui/report/frm_verify.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include "engine/paths.h"
#include "runtime/errors.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/report/frm_verify_layout.h"

namespace velmora::ui {

namespace {

constexpr const char* kLoad = "frmVerify.Load";
// Killing a process is immediate; the wait only collects its exit.
constexpr int kReapMs = 3000;

// Green for a full pass, red for a failure or a tool that could not run; Running yields a
// default-constructed colour.
QColor ResultColour(VerifyOutcome outcome) {
    switch (outcome) {
    case VerifyOutcome::AllVerified:
        return QColor(0, 110, 0);
    case VerifyOutcome::FailureFound:
    case VerifyOutcome::CouldNotRun:
        return QColor(190, 0, 0);
    case VerifyOutcome::Running:
        break;
    }
    return {};
}

} // namespace

QString VerifyToolPath() {
    return QString::fromStdString(ExecutableFolder() + "/" + kVerifyToolName);
}

// run_ starts as an empty VerifyRun so Run(), ShowProgress and Finish have an object before any
// Start; WA_DeleteOnClose makes each close delete the window.
FrmVerify::FrmVerify(QWidget* parent, const QString& folder)
    : QDialog(parent), folder_(folder), run_(std::make_unique<VerifyRun>(0)) {
    setObjectName(QString::fromLatin1(kFrmVerifyLayout[0].name));
    setWindowTitle(QString::fromUtf8(kFrmVerifyLayout[0].caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    AddHelpKey(this);
    Step(kLoad, [&] {
        const BuiltLayout built =
            BuildLayout(this, kFrmVerifyLayout, [](const ControlSpec& c, QWidget* p) -> QWidget* {
                if (QLatin1String(c.name) != QLatin1String("prgVerify")) return nullptr;
                auto* bar = new QProgressBar(p);
                bar->setTextVisible(false); // lblProgress says it in words
                return bar;
            });
        lblFolder_ = built.Get<QLabel>("lblFolder");
        txtVerify_ = built.Get<QPlainTextEdit>("txtVerify");
        prgVerify_ = built.Get<QProgressBar>("prgVerify");
        lblProgress_ = built.Get<QLabel>("lblProgress");
        lblResult_ = built.Get<QLabel>("lblResult");
        txtSeal_ = built.Get<QLineEdit>("txtSeal");
        cmdSeal_ = built.Get<QPushButton>("cmdSeal");
        cmdClose_ = built.Get<QPushButton>("cmdClose");
        setFixedSize(FormClientSize(kFrmVerifyLayout));
    });
    // cmdClose_ is null when the layout step did not complete; everything after this dereferences
    // the controls, so it is skipped.
    if (!cmdClose_) return;
    Step(kLoad, [&] {
        // A deep folder is shortened in the middle to fit; the tip and the spoken name
        // keep it whole.
        const QString whole = QStringLiteral("Store folder: ") + folder_;
        SetCaption(lblFolder_, lblFolder_->fontMetrics().elidedText(whole, Qt::ElideMiddle, lblFolder_->width()),
                   whole);
        lblFolder_->setToolTip(folder_);
        txtVerify_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        lblResult_->setWordWrap(true);
        lblResult_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cmdClose_->setDefault(true);
        txtSeal_->setPlaceholderText(QStringLiteral("4211 3f2a-9c1e-77b0-d402"));
        txtSeal_->setMaxLength(200);
    });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { Step("frmVerify.cmdClose", [&] { close(); }); });
    connect(cmdSeal_, &QPushButton::clicked, this, [this] { CheckSealClicked(); });
    // Enter after typing a seal checks it; with the box empty it closes, as before.
    connect(txtSeal_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const bool typed = !text.trimmed().isEmpty();
        cmdSeal_->setDefault(typed);
        cmdClose_->setDefault(!typed);
    });
}

FrmVerify::~FrmVerify() {
    Stop();
}

// False before any Start, after Stop (process_ cleared) and once the process has ended.
bool FrmVerify::Running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

QString FrmVerify::ResultText() const {
    return lblResult_ ? lblResult_->text() : QString();
}

QString FrmVerify::LinesText() const {
    return txtVerify_ ? txtVerify_->toPlainText() : QString();
}

QString FrmVerify::ProgressText() const {
    return lblProgress_ ? lblProgress_->text() : QString();
}

void FrmVerify::CheckSealClicked() {
    Step("frmVerify.cmdSeal", [&] {
        std::string why;
        // An empty result means the text held no seal; `why` then says why, shown in red, and no
        // process starts.
        const std::vector<std::string> seal = PaperSealArguments(txtSeal_->text().toStdString(), &why);
        if (seal.empty()) {
            SetCaption(lblResult_, QString::fromStdString(why));
            lblResult_->setStyleSheet(QStringLiteral("color: %1").arg(ResultColour(VerifyOutcome::CouldNotRun).name()));
            return;
        }
        // Reuses the tool path of the last Start, else the one beside the executable.
        Start(tool_.isEmpty() ? VerifyToolPath() : tool_, seal);
    });
}

void FrmVerify::Start(const QString& tool, const std::vector<std::string>& more) {
    constexpr const char* N = "frmVerify.Start";
    Step(N, [&] {
        // Stop comes first so the earlier process's signals are disconnected and cannot feed this
        // run's lines or result.
        Stop();
        tool_ = tool;
        txtVerify_->clear();
        // A fresh VerifyRun per start puts the outcome back to Running, which Finish needs to
        // record this run's end.
        run_ = std::make_unique<VerifyRun>(CountStoreFiles(folder_.toStdString()));
        SetCaption(lblResult_, QStringLiteral("Checking the store files..."));
        lblResult_->setStyleSheet({});
        ShowProgress();
        const QFileInfo file(tool);
        // A missing or non-executable tool ends the run at once as NotStarted; no process is
        // created, so process_ stays null.
        if (!file.exists()) {
            Finish(ToolEnd::NotStarted, 0,
                   std::string(kVerifyToolName) + " was not found beside the program (" + tool.toStdString() + ")");
            return;
        }
        if (!file.isFile() || !file.isExecutable()) {
            Finish(ToolEnd::NotStarted, 0, tool.toStdString() + " is not a program that can be run");
            return;
        }
        process_ = new QProcess(this);
        process_->setObjectName(QStringLiteral("prcVerify"));
        // Its error messages belong with its lines: the last line before status 2 says why.
        process_->setProcessChannelMode(QProcess::MergedChannels);
        connect(process_, &QProcess::readyReadStandardOutput, this,
                [this] { Step("frmVerify.Output", [&] { ReadLines(false); }); });
        connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            Step("frmVerify.Finished", [&] {
                // Draining first, including a last line without its line end, puts the tool's
                // final lines into the VerifyRun before Ended reads them.
                ReadLines(true);
                Finish(status == QProcess::CrashExit ? ToolEnd::Crashed : ToolEnd::Exited, exitCode);
            });
        });
        connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // A crash ends in `finished` too; only a tool that never ran ends here.
            if (error != QProcess::FailedToStart) return;
            Step("frmVerify.Finished", [&] {
                Finish(ToolEnd::NotStarted, 0,
                       std::string(kVerifyToolName) + " could not be started: " + process_->errorString().toStdString());
            });
        });
        // The folder is always the first argument; any seal arguments follow it.
        QStringList arguments{folder_};
        for (const std::string& a : more)
            arguments << QString::fromStdString(a);
        // ReadOnly: the window only reads what the tool prints and never writes to it.
        process_->start(tool, arguments, QIODevice::ReadOnly);
    });
}

void FrmVerify::ReadLines(bool atEnd) {
    if (!process_) return;
    // VerifyRun may drop a line; only when its line count grows is the newest kept line echoed,
    // e.g. 10 lines before and 11 after appends Lines().back().
    const auto take = [this](const QByteArray& bytes) {
        std::string line(bytes.constData(), static_cast<size_t>(bytes.size()));
        const size_t before = run_->Lines().size();
        run_->Line(std::move(line));
        if (run_->Lines().size() > before) txtVerify_->appendPlainText(QString::fromStdString(run_->Lines().back()));
    };
    while (process_->canReadLine())
        take(process_->readLine());
    // A last line without its line end arrives only with the end of the output.
    if (atEnd) {
        const QByteArray rest = process_->readAll();
        if (!rest.isEmpty()) take(rest);
    }
    ShowProgress();
}

void FrmVerify::ShowProgress() {
    const int total = run_->FilesTotal();
    // Without a count (an empty or unreadable folder) the bar only shows that it works.
    prgVerify_->setRange(0, total);
    // Shown after every batch of lines, so the count follows the tool as it prints.
    prgVerify_->setValue(run_->FilesDone());
    SetCaption(lblProgress_, QString::fromStdString(run_->ProgressText()));
}

void FrmVerify::Finish(ToolEnd how, int exitStatus, const std::string& why) {
    // Acts once per run: a second end, such as a signal arriving after a NotStarted end, returns
    // here.
    if (run_->Outcome() != VerifyOutcome::Running) return;
    run_->Ended(how, exitStatus, why);
    ShowProgress();
    if (prgVerify_->maximum() == 0) prgVerify_->setRange(0, 1); // stops the busy bar
    SetCaption(lblResult_, QString::fromStdString(run_->ResultText()));
    lblResult_->setStyleSheet(QStringLiteral("color: %1").arg(ResultColour(run_->Outcome()).name()));
}

void FrmVerify::Stop() {
    if (!process_) return;
    // process_ is cleared and the signals disconnected before the kill, so the kill's finished
    // signal never reaches Finish; the outcome stays Running and the stopped text below applies.
    QProcess* process = process_;
    process_ = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        // The tool only reads the store files: killing it leaves nothing half-written.
        process->kill();
        process->waitForFinished(kReapMs);
        // lblResult_ is null when the layout did not load; a run that already ended keeps its
        // result.
        if (run_->Outcome() == VerifyOutcome::Running && lblResult_) {
            SetCaption(lblResult_, QStringLiteral("The check was stopped before its end."));
        }
    }
    process->deleteLater();
}

void FrmVerify::closeEvent(QCloseEvent* event) {
    // Every close, from Close, the title bar or an unload, stops the check before the window is
    // deleted.
    Step("frmVerify.Unload", [&] { Stop(); });
    event->accept();
}

void FrmVerify::reject() {
    // Escape goes through close as well, so it stops the check and deletes the window rather than
    // only hiding it.
    close();
}

} // namespace velmora::ui
