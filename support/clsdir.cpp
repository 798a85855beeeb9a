/*
 * Removes trailing slashes from a path, doing the work inside ClassStep with the class and routine
 * names.
 */
#include "support/clsdir.h"

#include "support/logs.h"

namespace velmora {

std::string clsDir::RemoveDirSep(const std::string& path) {
    std::string result;
    ClassStep("clsDir", "RemoveDirSep", [&] {
        result = path;
        while (!result.empty() && result.back() == '/')
            result.pop_back();
    });
    return result;
}

} // namespace velmora
