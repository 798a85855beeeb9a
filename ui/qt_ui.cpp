#include "ui/qt_ui.h"

#include <QApplication>
#include <deque>

namespace velmora::ui {

namespace {
std::deque<MsgAnswer>& Answers() {
    static std::deque<MsgAnswer> answers;
    return answers;
}
bool g_scriptedOnly = false;
int g_unscripted = 0;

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
    box.setTextFormat(Qt::PlainText);
    box.setText(body);
    box.setWindowTitle(QString::fromStdString(title));
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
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

QtUi::~QtUi() {
    if (busy_) QApplication::restoreOverrideCursor();
}

MsgAnswer QtUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                           MsgIcon icon) {
    QMessageBox box(QApplication::activeWindow());
    SetUpMessageBox(box, text, title, buttons, icon);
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
    if (main_) main_->close();
}

void QtUi::SetNextAnswer(MsgAnswer answer) {
    Answers().push_back(answer);
}

std::vector<QtUi::ShownBox>& QtUi::Shown() {
    static std::vector<ShownBox> shown;
    return shown;
}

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

} // namespace velmora::ui
