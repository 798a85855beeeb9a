#include "app/shift_events.h"

#include "db/store.h"

namespace velmora {

bool StoreShiftRestorer::RestoreShift(int16_t shift) {
    return GetLastStoreData(shift);
}

} // namespace velmora
