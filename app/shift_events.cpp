#include "app/shift_events.h"

#include "db/store.h"

namespace velmora {

void StoreShiftRestorer::RestoreShift(int16_t shift) {
    GetLastStoreData(shift);
}

} // namespace velmora
