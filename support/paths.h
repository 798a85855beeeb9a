// Values fixed once at start-up and read by the whole program. The program folder and
// the paths of the program's files (ConfigDbPath, StatusLogPath, VersionFilePath) live
// in engine/paths.h; this adds the switch that decides whether errors are shown.
#pragma once

#include <cstdint>

#include "engine/paths.h"

namespace velmora {

// 1 when the program was started with "/e": errors are then also shown to the user.
extern int16_t ShowErrorMessages;

} // namespace velmora
