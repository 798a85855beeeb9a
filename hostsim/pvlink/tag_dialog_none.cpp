// A library built without Qt Widgets has no dialog to show: the user keeps the number.
#include "hostsim/pvlink/tag_dialog.h"

namespace hostsim::pvlink {

int32_t ShowTagNumberDialog(intptr_t, int32_t, int32_t currentNumber, const char*) {
    return currentNumber;
}

} // namespace hostsim::pvlink
