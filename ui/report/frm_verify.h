// frmVerify, "Verify Records": the report window's check of a store folder. The check is
// the verify tool (velmora-verify beside the executable) run as a process of its own, so
// a check of decades of records never holds up the scan cycle: the window only reads
// what the tool prints as it prints it. Non-modal; Close, closing the window and
// unloading it all stop a running check.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "views/verify_run.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProcess;
class QProgressBar;
class QPushButton;

namespace velmora::ui {

// Where the program looks for the verify tool: beside its own executable.
QString VerifyToolPath();

class FrmVerify final : public QDialog {
    Q_OBJECT
  public:
    FrmVerify(QWidget* parent, const QString& folder);
    ~FrmVerify() override;

    // Counts the folder's store files, then starts `tool` on the folder (with `more`
    // arguments after it) and returns; the window follows the tool from the event loop.
    void Start(const QString& tool, const std::vector<std::string>& more = {});
    // cmdSeal: the check again, confirming the seal typed in txtSeal (--seal); a text that
    // holds no seal is answered in the result and runs nothing.
    void CheckSealClicked();
    // Stops a running check (the tool only reads, so killing it loses nothing); what it
    // printed stays, and no result is claimed for it.
    void Stop();

    bool Running() const;
    const QString& Folder() const { return folder_; }
    const VerifyRun& Run() const { return *run_; }
    QString ResultText() const;
    QString LinesText() const;
    QString ProgressText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void ReadLines(bool atEnd);
    void Finish(ToolEnd how, int exitStatus, const std::string& why = {});
    void ShowProgress();

    QString folder_;
    QString tool_;
    std::unique_ptr<VerifyRun> run_;
    QProcess* process_ = nullptr;
    QLabel* lblFolder_ = nullptr;
    QPlainTextEdit* txtVerify_ = nullptr;
    QProgressBar* prgVerify_ = nullptr;
    QLabel* lblProgress_ = nullptr;
    QLabel* lblResult_ = nullptr;
    QLineEdit* txtSeal_ = nullptr;
    QPushButton* cmdSeal_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

} // namespace velmora::ui
