// Connects the run control's shift edges to the store files: a starting occurrence
// continues from its stored record. The automatic print keeps the engine's default
// (recorded) until the report window overrides PrintShiftReport.
#pragma once

#include "engine/runcontrol.h"

namespace velmora {

class StoreShiftEvents : public ShiftEvents {
  public:
    void RestoreShift(int16_t shift) override; // GetLastStoreData(shift)
};

// Installs one process-wide StoreShiftEvents as the run control's handler.
void UseStoreShiftEvents();

} // namespace velmora
