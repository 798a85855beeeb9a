#include "app/shift_events.h"

#include "db/store.h"

namespace velmora {

void StoreShiftEvents::RestoreShift(int16_t shift) {
    GetLastStoreData(shift);
}

void UseStoreShiftEvents() {
    static StoreShiftEvents events;
    SetShiftEvents(&events);
}

} // namespace velmora
