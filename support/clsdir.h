// Path strings for the host integration. "/" is the separator. Failures go to the class
// error log (clsLog) and the routine goes on.
#pragma once

#include <string>

namespace velmora {

class clsDir {
  public:
    // Removes every trailing "/": "/opt/tess//" -> "/opt/tess", "/" -> "", "" -> "".
    static std::string RemoveDirSep(const std::string& path);
};

} // namespace velmora
