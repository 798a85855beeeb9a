// The password level shared by the windows and the one-second tick.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

extern int16_t CurrentPasswordLevel; // 0..3, 0 at start
extern double LastActivityTime;      // date value the time-out counts from
extern int16_t AuditedPasswordLevel; // the level the audit trail last noted a change to

// Allowed when protection is off or the current level reaches `level`; otherwise shows
// the level message (with the information icon when asked) and refuses.
bool CheckPasswordLevel(int16_t level, bool informationIcon);

// The level whose password `typed` is (already trimmed), checked in the order 1, 2, 3 so two
// levels sharing a password give the lower; 0 when it is none of them. A matching password
// that the configuration still kept in clear is saved hashed at once.
int16_t LevelOfPassword(const std::string& typed);

// Applies CurrentPasswordLevel to the captions and menus (Display) and restarts the time-out.
void SetPassword();
// The same without restarting the time-out, for a window that loads without the operator
// (the automatic print at a shift's end): an unattended station must still drop its level.
void ShowPasswordLevel();

} // namespace velmora
