#include "ui/access/frm_password.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <chrono>
#include <random>

#include "app/password.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/service_code.h"
#include "support/utils.h"
#include "ui/access/access_dialog.h"
#include "ui/access/frm_password_layout.h"
#include "ui/layout.h"

namespace velmora::ui {

namespace {

// Draws the password box's characters as "*", whatever the desktop style's own mark.
class StarPasswordStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A fresh number for every opening, so a code given out for one opening is no use for
// the next; seeded from the clock each time the window opens.
int ChallengeNumber() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<uint64_t>(ticks), static_cast<uint64_t>(DateToSeconds(Now()))};
    std::mt19937 generator(seed);
    return std::uniform_int_distribution<int>(0, 9999)(generator);
}

} // namespace

FrmPassword::FrmPassword(QWidget* owner, PasswordWindowHooks hooks)
    : QDialog(owner), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Enter Password"));
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuBar"));
    bar->setNativeMenuBar(false);
    mnuHelpHelp_ = bar->addAction(QStringLiteral("&Help"));
    mnuHelpHelp_->setObjectName(QStringLiteral("mnuHelpHelp"));
    mnuHelpHelp_->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuHelpHelp_, &QAction::triggered, this, [this] {
        Step("frmPassword.mnuHelpHelp.Click", [&] {
            if (hooks_.help) hooks_.help();
        });
    });

    controls_ = SetUpAccessDialog(*this, kFrmPasswordLayout, bar);
    Label1_ = controls_.Get<QLabel>("Label1");
    Label1_->setAlignment(Qt::AlignCenter);
    Text1_ = controls_.Get<QLineEdit>("Text1");
    // Shown as "*"; the box then tells assistive tools it is a password field, and they
    // read the stars, never the text.
    Text1_->setEchoMode(QLineEdit::Password);
    auto* stars = new StarPasswordStyle;
    stars->setParent(this);
    Text1_->setStyle(stars);
    for (const char* name : {"Command1", "Command2", "Command3"}) {
        // Enter belongs to the text box alone (it presses OK from there).
        controls_.Get<QPushButton>(name)->setAutoDefault(false);
    }
    connect(Text1_, &QLineEdit::returnPressed, this, &FrmPassword::OnOk);
    connect(controls_.Get<QPushButton>("Command1"), &QPushButton::clicked, this, &FrmPassword::OnOk);
    connect(controls_.Get<QPushButton>("Command2"), &QPushButton::clicked, this, &FrmPassword::OnCancel);
    connect(controls_.Get<QPushButton>("Command3"), &QPushButton::clicked, this, &FrmPassword::OnClose);
    Load();
}

void FrmPassword::Run(QWidget* owner, PasswordWindowHooks hooks) {
    FrmPassword window(owner, std::move(hooks));
    window.exec();
}

QString FrmPassword::Challenge() const {
    return QString::fromStdString(challenge_);
}

void FrmPassword::Load() {
    constexpr const char* kName = "frmPassword.Load";
    Step(kName, [&] { PlaceOnScreen(*this, 2); });
    Step(kName, [&] { challenge_ = ChallengeLine(Now(), ChallengeNumber()); });
    Step(kName, [&] { SetCaption(Label1_, QString::fromStdString(challenge_)); });
    Step(kName, [&] { Text1_->clear(); });
    Step(kName, [&] { Text1_->setFocus(); });
}

void FrmPassword::OnOk() {
    constexpr const char* kName = "frmPassword.Command1";
    Step(kName, [&] {
        const std::string typed = Trim(Text1_->text().toStdString());
        const int16_t level = LevelOfPassword(typed);
        if (level == 3) {
            const bool wasThree = CurrentPasswordLevel == 3;
            CurrentPasswordLevel = 3;
            if (wasThree && hooks_.revealHiddenHelp) hooks_.revealHiddenHelp();
        } else if (level != 0) {
            CurrentPasswordLevel = level;
        } else {
            const std::string code = SecurityPassword(challenge_);
            if (!code.empty() && typed == code) CurrentPasswordLevel = 3;
            // A wrong password says nothing.
        }
    });
    Step(kName, [] { SetPassword(); });
    Step(kName, [&] { accept(); });
}

void FrmPassword::OnCancel() {
    constexpr const char* kName = "frmPassword.Command2";
    Step(kName, [] { CurrentPasswordLevel = 0; });
    Step(kName, [] { SetPassword(); });
    Step(kName, [&] { reject(); });
}

void FrmPassword::OnClose() {
    Step("frmPassword.Command3", [&] { reject(); });
}

void FrmPassword::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc cancels from the password box only; elsewhere it does nothing, like the
        // window's missing close button.
        if (focusWidget() == Text1_) Step("frmPassword.Text1", [&] { OnCancel(); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora::ui
