#include "ui/setup/support_tab.h"

#include <algorithm>

#include <QLineEdit>
#include <QPushButton>

#include "app/password.h"
#include "db/config_db.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "ui/layout.h"

namespace velmora::ui {

namespace {

// The boxes in the tab's order, with the setting each one edits.
struct SupportField {
    const char* box;
    std::string GeneralSetupRec::*setting;
};
constexpr SupportField kFields[] = {
    {"txtSupportCompany", &GeneralSetupRec::SupportCompany},
    {"txtSupportContact", &GeneralSetupRec::SupportContact},
    {"txtSupportAddress1", &GeneralSetupRec::SupportAddress1},
    {"txtSupportAddress2", &GeneralSetupRec::SupportAddress2},
    {"txtSupportAddress3", &GeneralSetupRec::SupportAddress3},
    {"txtSupportAddress4", &GeneralSetupRec::SupportAddress4},
    {"txtSupportPhone", &GeneralSetupRec::SupportPhone},
    {"txtSupportFax", &GeneralSetupRec::SupportFax},
    {"txtSupportEmail", &GeneralSetupRec::SupportEmail},
    {"txtUserName", &GeneralSetupRec::ClientName},
};
constexpr int kMaxSupportText = 50;

} // namespace

SupportTab::SupportTab(const BuiltLayout& built, SetupWindow&) {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = built.Get<QLineEdit>(kFields[i].box);
        boxes_[i]->setMaxLength(kMaxSupportText);
    }
    cmdSave_ = built.Get<QPushButton>("cmdClientSupportSave");
    connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
}

std::vector<QWidget*> SupportTab::OwnTabStops() const {
    std::vector<QWidget*> group(boxes_.begin(), boxes_.end());
    group.push_back(cmdSave_);
    return group;
}

void SupportTab::Load() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        Step("frmSetup_Form_Load", [&] {
            const QString stored = QString::fromStdString(GeneralSetup.*kFields[i].setting);
            // Typing stops at 50 characters, but a longer text already stored (written by an
            // older version or by hand) is shown and saved back whole, never cut by a Save.
            boxes_[i]->setMaxLength(std::max(kMaxSupportText, static_cast<int>(stored.size())));
            boxes_[i]->setText(stored);
        });
    }
}

void SupportTab::Save() {
    constexpr const char* tag = "frmSetup.cmdClientSupportSave";
    // The texts as typed, not trimmed; read before any record changes.
    std::array<std::string, 10> typed;
    for (size_t i = 0; i < boxes_.size(); ++i)
        typed[i] = GeneralSetup.*kFields[i].setting;
    for (size_t i = 0; i < boxes_.size(); ++i)
        Step(tag, [&] { typed[i] = boxes_[i]->text().toStdString(); });
    Step(tag, [&] {
        for (size_t i = 0; i < boxes_.size(); ++i)
            GeneralSetup.*kFields[i].setting = typed[i];
    });
    Step(tag, [] { SaveGenSetup(); });
    // The client name is part of the main and the report window's captions.
    Step(tag, [] { SetPassword(); });
}

} // namespace velmora::ui
