/*
 * Holds the shared password level and the checks made against it. CheckPasswordLevel gates each
 * protected option, and LevelOfPassword turns a typed password into a level. SetPassword and
 * ShowPasswordLevel apply whatever level a caller has stored in CurrentPasswordLevel. They first
 * note a change in the audit trail, then rewrite the captions and the password-setup menu.
 */
#include "app/password.h"

#include <string>

#include "db/config_db.h"
#include "db/password_hash.h"
#include "engine/audit.h"
#include "engine/display.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora {

int16_t CurrentPasswordLevel = 0;
double LastActivityTime = 0;
// Starts equal to the starting level of 0, so only a real change away from 0 gets noted.
int16_t AuditedPasswordLevel = 0;

namespace {
const char* LevelSuffix(int16_t level) {
    // Level 0, or anything outside 1..3, adds no suffix, leaving the caption with just the client
    // name.
    switch (level) {
    case 1:
        return " (Level 1)";
    case 2:
        return " (Level 1 & 2)";
    case 3:
        return " (Level 1, 2 & 3)";
    default:
        return "";
    }
}
} // namespace

bool CheckPasswordLevel(int16_t level, bool informationIcon) {
    // Any PasswordEnabled value other than 1 counts as protection off. Example: at level 2, an
    // option needing 3 shows the message and returns false, while one needing 1 or 2 passes
    // silently.
    if (GeneralSetup.PasswordEnabled != 1 || CurrentPasswordLevel >= level) return true;
    // The message is built and shown inside Step; false is returned after it regardless of how
    // showing went.
    Step("CheckPasswordLevel", [&] {
        const std::string n = std::to_string(level);
        const std::string text = "Password Level " + n + " is required for this option.\r\n\r\n" +
                                 "The current Password Level is set to Level " +
                                 std::to_string(CurrentPasswordLevel) + ".\r\n\r\n" +
                                 "Please set the Password Level to Level " + n + " and retry.";
        Ui().MessageBox(text, "Password Check - Level " + n + " Required", MsgButtons::OK,
                        informationIcon ? MsgIcon::Information : MsgIcon::None);
    });
    return false;
}

int16_t LevelOfPassword(const std::string& typed) {
    // Indexed by level minus one, so stored[0] is the level 1 password.
    const std::string* stored[] = {&GeneralSetup.PasswordLevel1, &GeneralSetup.PasswordLevel2,
                                   &GeneralSetup.PasswordLevel3};
    for (int16_t level = 1; level <= 3; ++level) {
        const std::string& s = *stored[level - 1];
        if (!PasswordMatches(s, typed)) continue;
        // The save hashes every password still in clear, not only this one.
        if (KindOfStoredPassword(s) == StoredPasswordKind::Plain) SaveGenSetup();
        return level;
    }
    return 0;
}

namespace {
constexpr const char* kSetPassword = "SetPassword";

// Every change of level ends here (the password window, its cancel, the time-out, the
// password setup turning protection off), so the trail sees each one; never a password.
void NoteLevelChange() {
    const int16_t level = CurrentPasswordLevel;
    // Nothing is noted when the level is unchanged, so repeated applies at one level write no
    // entries. Example: going from 0 to 2 is noted with old value Level 0 and new value Level 2.
    if (level == AuditedPasswordLevel) return;
    NoteAudit("Password level changed", "", "Level " + std::to_string(AuditedPasswordLevel),
              "Level " + std::to_string(level));
    AuditedPasswordLevel = level;
}

void ApplyPasswordLevel() {
    // The audit note runs in its own Step before the captions, so it is attempted even when
    // updating them does not complete.
    Step(kSetPassword, [] { NoteLevelChange(); });
    Step(kSetPassword, [] {
        const int16_t level = CurrentPasswordLevel;
        // An out-of-range level leaves the captions and the menu as they were.
        if (level < 0 || level > 3) return;
        const std::string suffix = LevelSuffix(level);
        Display.MainCaption = std::string(kProgramTitle) + " - " + GeneralSetup.ClientName + suffix;
        Display.ReportCaption =
            std::string(kProgramTitle) + " Reporter - " + GeneralSetup.ClientName + suffix;
        // The password setup is offered at level 3, and to everyone while protection is off.
        Display.PasswordSetupMenuVisible = level == 3 || GeneralSetup.PasswordEnabled == 0;
    });
}
} // namespace

void SetPassword() {
    ApplyPasswordLevel();
    Step(kSetPassword, [] { LastActivityTime = Now(); });
    Step(kSetPassword, [] { DisplayOut().Changed(); });
}

void ShowPasswordLevel() {
    // LastActivityTime is left alone here, so the time-out keeps counting from the operator's last
    // real action.
    ApplyPasswordLevel();
    Step(kSetPassword, [] { DisplayOut().Changed(); });
}

} // namespace velmora
