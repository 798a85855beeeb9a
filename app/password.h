// The password level shared by the windows and the one-second tick.
#pragma once

#include <cstdint>

namespace velmora {

extern int16_t CurrentPasswordLevel; // 0..3, 0 at start
extern double LastActivityTime;      // date value the time-out counts from

// Allowed when protection is off or the current level reaches `level`; otherwise shows
// the level message (with the information icon when asked) and refuses.
bool CheckPasswordLevel(int16_t level, bool informationIcon);

// Applies CurrentPasswordLevel to the captions and menus (Display) and restarts the time-out.
void SetPassword();
// The same without restarting the time-out, for a window that loads without the operator
// (the automatic print at a shift's end): an unattended station must still drop its level.
void ShowPasswordLevel();

} // namespace velmora
