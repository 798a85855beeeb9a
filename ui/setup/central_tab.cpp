/*
 * Builds the Central Records tab from the laid-out controls, fills it from the process-wide
 * CentralSetup record and saves it back. Save checks password level 3, copies the controls into a
 * staged copy of the record and runs Refusal over that copy. A copy with no refusal replaces
 * CentralSetup, is written by SaveCentralSetup and then announced through CentralSetupChanged.
 * refused_ is set at the start of each Save and cleared only once the values pass, so the setup
 * window can tell a denied or refused save from one that went through.
 */
#include "ui/setup/central_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/central_records.h"
#include "app/password.h"
#include "db/central_config.h"
#include "engine/central_setup.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "ui/layout.h"

namespace velmora::ui {

namespace {

constexpr const char* kLoad = "frmSetup_Form_Load";
// Applied as the station box's maximum length, so a longer name cannot be typed.
constexpr int kMaxStationName = 100;

// Leading and trailing whitespace is dropped before checking and storing, so a station box holding
// only spaces counts as an empty name.
std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

// Why the values cannot be saved; "" when they can.
std::string Refusal(const CentralSetupRec& c) {
    // The connection is checked first, so a connection holding a password or one that cannot be
    // read is refused even with central records off. An empty connection is refused only when
    // Enabled is 1: Enabled 0 with an empty connection and an empty station returns "" and saves.
    switch (CheckConnection(c.Connection)) {
    case ConnectionCheck::HoldsPassword:
        return "The connection holds a password. Passwords are not kept in the configuration: put it in "
               "the password file (~/.pgpass) or the service file, and give the connection without it.";
    case ConnectionCheck::Unreadable:
        return "The connection cannot be read. Give a conninfo string (host=db1 dbname=records "
               "user=station) or the name of a service.";
    case ConnectionCheck::Empty:
        if (c.Enabled == 1) return "Give the connection to the central database before turning central records on.";
        break;
    case ConnectionCheck::Usable:
        break;
    }
    // The name is required only for turning the records on.
    if (c.Enabled == 1 && c.Station.empty()) return "Give the station a name before turning central records on.";
    return {};
}

} // namespace

CentralTab::CentralTab(const BuiltLayout& built, SetupWindow&) {
    chkEnabled_ = built.Get<QCheckBox>("chkCentralEnabled");
    txtConnection_ = built.Get<QLineEdit>("txtCentralConnection");
    txtStation_ = built.Get<QLineEdit>("txtCentralStation");
    txtStation_->setMaxLength(kMaxStationName);
    for (const char* note : {"lblCentralConnectionNote", "lblCentralStationNote"})
        built.Get<QLabel>(note)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdSave_ = built.Get<QPushButton>("cmdCentralSave");
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
}

std::vector<QWidget*> CentralTab::OwnTabStops() const {
    return {chkEnabled_, txtConnection_, txtStation_, cmdSave_};
}

void CentralTab::Load() {
    Step(kLoad, [&] { chkEnabled_->setChecked(CentralSetup.Enabled == 1); });
    Step(kLoad, [&] { txtConnection_->setText(QString::fromStdString(CentralSetup.Connection)); });
    // Until a name is stored the default is offered, and the first save keeps it: the
    // central rows are keyed by it, so a later change of the client name must not move them.
    Step(kLoad, [&] { txtStation_->setText(QString::fromStdString(CentralStationName())); });
}

void CentralTab::Save() {
    constexpr const char* tag = "frmSetup.cmdCentralSave";
    // Set before the password check so that a denied password, like a refused value, leaves
    // SaveRefused true and the setup window keeps its old baseline, still counting the edits as
    // unsaved.
    refused_ = true;
    bool allowed = false;
    Step(tag, [&] { allowed = CheckPasswordLevel(3, false); });
    if (!allowed) return;
    // Staged from the current record so any field this tab does not show keeps its value.
    CentralSetupRec staged = CentralSetup;
    Step(tag, [&] {
        staged.Enabled = chkEnabled_->isChecked() ? 1 : 0;
        staged.Connection = Trimmed(txtConnection_->text());
        staged.Station = Trimmed(txtStation_->text());
    });
    // On refusal nothing of the staged copy reaches CentralSetup or the database.
    if (const std::string refusal = Refusal(staged); !refusal.empty()) {
        Step(tag, [&] { Ui().MessageBox(refusal, kProgramTitle, MsgButtons::OK, MsgIcon::Exclamation); });
        return;
    }
    refused_ = false;
    Step(tag, [&] { CentralSetup = staged; });
    Step(tag, [] { SaveCentralSetup(); });
    // The companion follows at once: ended when turned off, started again with new values.
    Step(tag, [] { CentralSetupChanged(); });
}

} // namespace velmora::ui
