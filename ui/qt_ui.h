// The windows' side of the core's UI seam: message boxes as QMessageBox, the hourglass as
// the application's override cursor, and the close request sent to the main window.
//
// No box runs inside a tick of the scan cycle: a modal box run from the timer's own
// handler would hold that timer (Qt does not re-enter a timer whose handler is still
// running), and the scan would stop until someone answers. Boxes asked for inside a tick,
// and every MessageBoxThen box, wait in a queue and are shown from the event loop, one at
// a time; the timer keeps ticking behind them.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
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
    void MessageBoxThen(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                        std::function<void(MsgAnswer)> then) override;
    void SetBusy(bool busy) override;
    void RequestClose() override;
    bool Busy() const { return busy_; }
    // Boxes waiting to be shown, the one on screen not counted.
    size_t Waiting() const { return waiting_.size(); }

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
    // Nobody at the screen (VELMORA_UNATTENDED set: a start by a service manager or a
    // script): no box is shown; its title and text go to standard error and it counts as
    // closed without a button (OK, No or Cancel), so nothing is done on a user's behalf.
    static void SetUnattended(bool on);

  private:
    struct Pending {
        std::string text, title;
        MsgButtons buttons;
        MsgIcon icon;
        std::function<void(MsgAnswer)> then;
    };
    // Shows one box now and returns the user's (or the script's) answer.
    MsgAnswer Run(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon);
    void Queue(Pending box);
    void PostShowWaiting();
    void ShowWaiting();
    // Runs `fn` from the event loop once no tick runs.
    void AfterTick(std::function<void()> fn, int delayMs = 0);

    QPointer<QWidget> main_;
    bool busy_ = false;
    // Posted calls belong to this object and die with it.
    QObject context_;
    std::deque<Pending> waiting_;
    bool showing_ = false;
    std::string shownTitle_, shownText_; // the queued box on screen
    bool showPosted_ = false;
};

// Builds the box a message shows (CR LF become line breaks).
void SetUpMessageBox(QMessageBox& box, const std::string& text, const std::string& title, MsgButtons buttons,
                     MsgIcon icon);

} // namespace velmora::ui
