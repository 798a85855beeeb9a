#include "ui/access/frm_password_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "app/password.h"
#include "db/config_db.h"
#include "db/password_hash.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "support/utils.h"
#include "ui/access/access_dialog.h"
#include "ui/access/frm_password_setup_layout.h"
#include "ui/help.h"

namespace velmora::ui {

namespace {

constexpr int kPasswordLength = 20;
constexpr int kLongestTimeOut = 20; // minutes, the last item of the list
constexpr int32_t kErrInvalidPropertyValue = 380;

} // namespace

FrmPasswordSetup::FrmPasswordSetup(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Password Setup"));
    AddHelpKey(this); // F1 opens the help here too
    controls_ = SetUpAccessDialog(*this, kFrmPasswordSetupLayout);
    surface_ = controls_.Widget(QStringLiteral("frmPasswordSetup"));
    Text1_ = controls_.Get<QLineEdit>("Text1");
    Text2_ = controls_.Get<QLineEdit>("Text2");
    Text3_ = controls_.Get<QLineEdit>("Text3");
    Check1_ = controls_.Get<QCheckBox>("Check1");
    Check2_ = controls_.Get<QCheckBox>("Check2");
    Combo1_ = controls_.Get<QComboBox>("Combo1");
    auto* save = controls_.Get<QPushButton>("Command1");
    auto* close = controls_.Get<QPushButton>("Command2");

    for (QLineEdit* t : {Text1_, Text2_, Text3_})
        t->setMaxLength(kPasswordLength);
    // The labels name their boxes for assistive tools (the list box is otherwise known only
    // by the item it shows).
    controls_.Get<QLabel>("Label1")->setBuddy(Text1_);
    controls_.Get<QLabel>("Label2")->setBuddy(Text2_);
    controls_.Get<QLabel>("Label3")->setBuddy(Text3_);
    controls_.Get<QLabel>("Label4")->setBuddy(Combo1_);
    Combo1_->setEditable(false);
    for (QPushButton* b : {save, close})
        b->setAutoDefault(false);

    // Mouse movement over these (and over the bare window) restarts the time-out.
    for (QWidget* w :
         std::initializer_list<QWidget*>{surface_, Text1_, Text2_, Text3_, Check1_, Check2_, save, close}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    connect(Check1_, &QCheckBox::clicked, this,
            [] { Step("frmPasswordSetup.Check1", [] { LastActivityTime = Now(); }); });
    connect(Check2_, &QCheckBox::clicked, this,
            [] { Step("FrmPasswordSetup.Check2", [] { LastActivityTime = Now(); }); });
    connect(save, &QPushButton::clicked, this, &FrmPasswordSetup::OnSave);
    connect(close, &QPushButton::clicked, this, &FrmPasswordSetup::OnClose);
    Load();
}

void FrmPasswordSetup::Run(QWidget* owner) {
    FrmPasswordSetup window(owner);
    window.exec();
}

void FrmPasswordSetup::Load() {
    constexpr const char* kName = "frmPasswordSetup.Load";
    Step(kName, [&] { PlaceOnScreen(*this, 3); });
    Step(kName, [&] {
        for (int m = 1; m <= kLongestTimeOut; ++m)
            Combo1_->addItem(QString::number(m));
        Combo1_->setCurrentIndex(0);
    });
    Step(kName, [&] { ShowStoredPasswords(); });
    Step(kName, [&] { Check2_->setChecked(GeneralSetup.PasswordEnabled != 0); });
    Step(kName, [&] { Check1_->setChecked(GeneralSetup.PasswordTimeOutEnabled != 0); });
    Step(kName, [&] {
        const int minutes = GeneralSetup.PasswordTimeOutMinutes;
        if (minutes < 1) return;
        // A stored period the list does not offer is reported; the first item stays.
        if (minutes > Combo1_->count()) throw VbError(kErrInvalidPropertyValue, "Invalid property value");
        Combo1_->setCurrentIndex(minutes - 1);
    });
}

void FrmPasswordSetup::OnSave() {
    constexpr const char* kName = "frmPasswordSetup.Command1";
    Step(kName, [] { LastActivityTime = Now(); });
    Step(kName, [&] { TakeTypedPassword(Text1_, GeneralSetup.PasswordLevel1); });
    Step(kName, [&] { TakeTypedPassword(Text2_, GeneralSetup.PasswordLevel2); });
    Step(kName, [&] { TakeTypedPassword(Text3_, GeneralSetup.PasswordLevel3); });
    Step(kName, [&] {
        GeneralSetup.PasswordEnabled = Check2_->isChecked() ? 1 : 0;
        // Without protection there is nothing for a level to guard.
        if (GeneralSetup.PasswordEnabled == 0) CurrentPasswordLevel = 0;
    });
    Step(kName, [&] { GeneralSetup.PasswordTimeOutEnabled = Check1_->isChecked() ? 1 : 0; });
    Step(kName, [&] {
        GeneralSetup.PasswordTimeOutMinutes = CInt(StrictNumber(Combo1_->currentText().toStdString()));
    });
    Step(kName, [] { SaveGenSetup(); });
    Step(kName, [] { SetPassword(); });
    // What was typed does not stay on the screen once it is saved.
    Step(kName, [&] { ShowStoredPasswords(); });
}

// The passwords are stored hashed, so there is nothing to show back: each box starts empty
// and its grey hint says whether the level has a password. A box left untouched keeps the
// password on Save; one typed in (emptied again included) replaces it.
void FrmPasswordSetup::ShowStoredPasswords() {
    const std::pair<QLineEdit*, const std::string*> boxes[] = {{Text1_, &GeneralSetup.PasswordLevel1},
                                                               {Text2_, &GeneralSetup.PasswordLevel2},
                                                               {Text3_, &GeneralSetup.PasswordLevel3}};
    for (const auto& [box, stored] : boxes) {
        box->clear();
        box->setModified(false);
        switch (KindOfStoredPassword(*stored)) {
        case StoredPasswordKind::None:
            box->setPlaceholderText(QStringLiteral("(none)"));
            break;
        case StoredPasswordKind::Unreadable:
            box->setPlaceholderText(QStringLiteral("(unreadable)"));
            break;
        case StoredPasswordKind::Plain:
        case StoredPasswordKind::Hashed:
            box->setPlaceholderText(QStringLiteral("(unchanged)"));
            break;
        }
    }
}

void FrmPasswordSetup::TakeTypedPassword(QLineEdit* box, std::string& stored) {
    if (!box->isModified()) return;
    const std::string typed = Trim(box->text().toStdString());
    // An emptied password stays empty, as before: it matches nothing typed once the file is
    // read again, since the file keeps it as one blank.
    stored = typed.empty() ? typed : HashPassword(typed);
}

void FrmPasswordSetup::OnClose() {
    constexpr const char* kName = "frmPasswordSetup.Command2";
    Step(kName, [] { LastActivityTime = Now(); });
    Step(kName, [&] { reject(); });
}

bool FrmPasswordSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == surface_) {
            // The bare surface only: a move over a label or frame reaches it as well.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (surface_->childAt(at) == nullptr)
                Step("frmPasswordSetup.FormMouseMove", [] { LastActivityTime = Now(); });
        } else {
            try {
                LastActivityTime = Now();
            } catch (...) {
                // The controls' own movement handlers drop their failures.
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora::ui
