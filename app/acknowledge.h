// Options > Acknowledge Alarms: the operator's acknowledgement of the latched alarms.
#pragma once

namespace velmora {

// Needs password level 2 when protection is on. Clears the latched alarms whose figures
// are below their limits again (those still at or above stay) and re-renders the display and the detail panel.
void AcknowledgeAlarms();

} // namespace velmora
