#include "app/shift_events.h"

namespace velmora {
void GetLastStoreData(int16_t shift); // db/store.h
}

namespace velmora {

void StoreShiftEvents::RestoreShift(int16_t shift) {
    GetLastStoreData(shift);
}

void UseStoreShiftEvents() {
    static StoreShiftEvents events;
    SetShiftEvents(&events);
}

} // namespace velmora
