// Values fixed once at start-up and read by the whole program.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// 1 when the program was started with "/e": errors are then also shown to the user.
extern int16_t ShowErrorMessages;

// Full paths of the program's own files; empty until start-up fills them in. A report
// made before StatusLogPath is set is lost, as with any log that cannot be written.
extern std::string StatusLogPath;   // <program folder>/VelmoraII.log
extern std::string ConfigDbPath;    // <program folder>/VelmoraII.mdb
extern std::string VersionFilePath; // <program folder>/VelmoraII.ver

} // namespace velmora
