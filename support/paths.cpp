#include "support/paths.h"

namespace velmora {

int16_t ShowErrorMessages = 0;

} // namespace velmora
