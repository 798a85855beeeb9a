// Connects the run control's shift starts to the store files: a starting occurrence
// continues from its stored record.
#pragma once

#include "engine/runcontrol.h"

namespace velmora {

class StoreShiftRestorer final : public ShiftRestorer {
  public:
    bool RestoreShift(int16_t shift) override; // GetLastStoreData(shift)
};

} // namespace velmora
