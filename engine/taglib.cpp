#include "engine/taglib.h"

#include "engine/errors.h"

namespace velmora {

namespace {
TagLibrary* g_tags = nullptr;
}

void SetTagLibrary(TagLibrary* library) {
    g_tags = library;
}

TagLibrary& Tags() {
    if (!g_tags) throw VbError(kErrDllNotFound, "File not found: pvlink.so");
    return *g_tags;
}

} // namespace velmora
