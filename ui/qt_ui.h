// The windows' side of the core's UI seam: message boxes as QMessageBox, the hourglass as
// the application's override cursor, and the close request sent to the main window.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "engine/ui_seam.h"

namespace velmora::ui {

class QtUi final : public UiSeam {
  public:
    // mainWindow receives close() on RequestClose(); it may be set later.
    explicit QtUi(QWidget* mainWindow = nullptr) : main_(mainWindow) {}
    ~QtUi() override;
    void SetMainWindow(QWidget* mainWindow) { main_ = mainWindow; }

    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                         MsgIcon icon) override;
    void SetBusy(bool busy) override;
    void RequestClose() override;
    bool Busy() const { return busy_; }

    // What a box showed, read back from the QMessageBox itself.
    struct ShownBox {
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    };

    // Test hook: while answers are queued, a box is built but not run modally and takes
    // the next answer; every such box is recorded.
    static void SetNextAnswer(MsgAnswer answer);
    static std::vector<ShownBox>& Shown();
    static void ClearScript();
    // Tests: a box with no queued answer is not run either; it is recorded, answered OK,
    // Cancel or No, and counted here, so a forgotten answer fails a check instead of
    // waiting for a user who is not there.
    static void SetScriptedOnly(bool on);
    static int Unscripted();

  private:
    QPointer<QWidget> main_;
    bool busy_ = false;
};

// Builds the box a message shows (CR LF become line breaks).
void SetUpMessageBox(QMessageBox& box, const std::string& text, const std::string& title, MsgButtons buttons,
                     MsgIcon icon);

} // namespace velmora::ui
