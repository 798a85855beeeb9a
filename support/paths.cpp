#include "support/paths.h"

namespace velmora {

int16_t ShowErrorMessages = 0;
std::string StatusLogPath;
std::string ConfigDbPath;
std::string VersionFilePath;

} // namespace velmora
