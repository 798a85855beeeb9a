/*
 * Implements the message boxes, hourglass and close request for the core. A box asked for during a
 * tick is queued, not shown, and the caller gets the answer a box closed without a button would
 * give. Queued boxes are shown one at a time after the tick, and any box with the same title and
 * text as one shown or waiting is dropped. Run shows a box modally, or prints it when unattended,
 * or takes the next scripted answer and records the box. AfterTick defers work through a
 * single-shot timer and retries every 50 ms while a tick is still active. The script state is held
 * in file statics that every QtUi shares.
 */
#include "ui/qt_ui.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <utility>

namespace velmora::ui {

namespace {
// Scripted answers, used front first by Run.
std::deque<MsgAnswer>& Answers() {
    static std::deque<MsgAnswer> answers;
    return answers;
}
// When set, boxes are recorded and answered by default even after the script runs out;
// g_unscripted counts each box that found no answer left.
bool g_scriptedOnly = false;
bool g_unattended = false;
int g_unscripted = 0;

// Maps the button pressed to an answer; NoButton or any other value gives the default for the set:
// OK for an OK box, No for YesNo, Cancel for OKCancel and YesNoCancel.
MsgAnswer FromButton(int button, MsgButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default: // closed without a button
        return buttons == MsgButtons::OK      ? MsgAnswer::OK
               : buttons == MsgButtons::YesNo ? MsgAnswer::No
                                              : MsgAnswer::Cancel;
    }
}
} // namespace

void SetUpMessageBox(QMessageBox& box, const std::string& text, const std::string& title, MsgButtons buttons,
                     MsgIcon icon) {
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Plain text, so a message that looks like markup is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(body);
    box.setWindowTitle(QString::fromStdString(title));
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Escape is bound to Cancel only for the two button sets that have one.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
}

// Gives back the override cursor if this object still holds it; SetBusy never stacks more than
// one.
QtUi::~QtUi() {
    if (busy_) QApplication::restoreOverrideCursor();
}

MsgAnswer QtUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                           MsgIcon icon) {
    if (TickScope::Active()) {
        // Shown after the tick; the caller goes on as if the box had been closed unanswered.
        Queue({text, title, buttons, icon, nullptr});
        return FromButton(QMessageBox::NoButton, buttons);
    }
    return Run(text, title, buttons, icon);
}

void QtUi::MessageBoxThen(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                          std::function<void(MsgAnswer)> then) {
    Queue({text, title, buttons, icon, std::move(then)});
}

void QtUi::Queue(Pending box) {
    // One box of a kind at a time: a failure repeated every tick must not pile up boxes
    // behind the one the user has not answered yet.
    auto same = [&](const std::string& title, const std::string& text) {
        // A box dropped as a duplicate is never stored, so its `then` callback never runs.
        return title == box.title && text == box.text;
    };
    if (showing_ && same(shownTitle_, shownText_)) return;
    for (const Pending& p : waiting_)
        if (same(p.title, p.text)) return;
    waiting_.push_back(std::move(box));
    PostShowWaiting();
}

void QtUi::PostShowWaiting() {
    // At most one show is posted at a time; later boxes wait in waiting_ for it.
    if (showPosted_) return;
    showPosted_ = true;
    AfterTick([this] {
        showPosted_ = false;
        ShowWaiting();
    });
}

void QtUi::ShowWaiting() {
    if (showing_ || waiting_.empty()) return; // the box on screen shows the next when it closes
    Pending box = std::move(waiting_.front());
    waiting_.pop_front();
    showing_ = true;
    shownTitle_ = box.title;
    shownText_ = box.text;
    // Set to the unanswered default first, so `then` still gets an answer if Run throws.
    MsgAnswer answer = FromButton(QMessageBox::NoButton, box.buttons);
    try {
        answer = Run(box.text, box.title, box.buttons, box.icon);
    } catch (...) {
    }
    // The shown state is cleared before `then` runs, so a box the callback queues with the same
    // title and text is not dropped as a duplicate.
    showing_ = false;
    shownTitle_.clear();
    shownText_.clear();
    // The next box is posted, not shown here, so it waits for another pass through the event loop
    // and for any tick to end.
    if (!waiting_.empty()) PostShowWaiting();
    try {
        if (box.then) box.then(answer);
    } catch (...) {
    }
}

MsgAnswer QtUi::Run(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) {
    // No window at all: the title and text go to stderr, and the caller gets the default answer.
    if (g_unattended) {
        QString body = QString::fromStdString(text);
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.toUtf8().constData());
        std::fflush(stderr);
        return FromButton(QMessageBox::NoButton, buttons);
    }
    QMessageBox box(QApplication::activeWindow());
    SetUpMessageBox(box, text, title, buttons, icon);
    // Script mode: the box is built only to record its title, text, buttons and icon, and then
    // answered from the script.
    if (!Answers().empty() || g_scriptedOnly) {
        Shown().push_back({box.windowTitle(), box.text(), box.standardButtons(), box.icon()});
        if (Answers().empty()) {
            ++g_unscripted;
            return FromButton(QMessageBox::NoButton, buttons);
        }
        const MsgAnswer answer = Answers().front();
        Answers().pop_front();
        return answer;
    }
    // The hourglass would hide that the box waits for the user.
    const bool wasBusy = busy_;
    if (wasBusy) SetBusy(false);
    const int result = box.exec();
    if (wasBusy) SetBusy(true);
    return FromButton(result, buttons);
}

// The pointer is a state, not a stack: "normal" ends the hourglass however often it was set.
void QtUi::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUi::RequestClose() {
    // Does nothing when no main window is bound.
    if (!main_) return;
    if (TickScope::Active()) {
        // The close checks may ask the user; they run once the tick is over.
        AfterTick([this] {
            if (main_) main_->close();
        });
        return;
    }
    main_->close();
}

void QtUi::AfterTick(std::function<void()> fn, int delayMs) {
    // Tied to context_, so a call still pending is dropped when that object is destroyed.
    QTimer::singleShot(delayMs, &context_, [this, fn = std::move(fn)]() mutable {
        // Only a nested event loop inside a tick gets here while it runs; try again later.
        if (TickScope::Active()) {
            AfterTick(std::move(fn), 50);
            return;
        }
        fn();
    });
}

void QtUi::SetNextAnswer(MsgAnswer answer) {
    Answers().push_back(answer);
}

std::vector<QtUi::ShownBox>& QtUi::Shown() {
    static std::vector<ShownBox> shown;
    return shown;
}

// Resets the answers, the recorded boxes and the unscripted count, but leaves the scripted-only
// and unattended flags as they are.
void QtUi::ClearScript() {
    Answers().clear();
    Shown().clear();
    g_unscripted = 0;
}

void QtUi::SetScriptedOnly(bool on) {
    g_scriptedOnly = on;
}
int QtUi::Unscripted() {
    return g_unscripted;
}

void QtUi::SetUnattended(bool on) {
    g_unattended = on;
}

} // namespace velmora::ui
