// The host's tag library. Every process that loads it shares one tag table, the file in
// the host's store folder. The table is mapped at the first call; when that fails (no
// folder, a damaged file) the reason goes to stderr once and this copy of the library acts
// as an empty table until it is unloaded.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <dlfcn.h>

#include "profile.h"
#include "tag_table.h"

#define PVLINK_API extern "C" __attribute__((visibility("default")))

namespace {

using hostsim::Kind;
using hostsim::TagTable;

// The folder this library was loaded from is the host folder. The address asked about is
// one of this copy's own, so another pvlink.so in the process cannot answer instead.
std::string HostFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&HostFolder), &info) == 0 || !info.dli_fname) return {};
    const std::string file = info.dli_fname;
    const auto slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::unique_ptr<TagTable> OpenTable() noexcept {
    try {
        std::string error;
        auto table = TagTable::Open(hostsim::StoreFolderFor(HostFolder()), error);
        if (!table) std::fprintf(stderr, "pvlink: no tag table: %s\n", error.c_str());
        return table;
    } catch (...) {
        std::fprintf(stderr, "pvlink: no tag table\n");
        return nullptr;
    }
}

// Without a table the library acts as an empty one: reads give 0, writes fail.
TagTable* Table() noexcept {
    static const std::unique_ptr<TagTable> table = OpenTable();
    return table.get();
}

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;

} // namespace

PVLINK_API float GetTagReading(int32_t inputIndex) noexcept {
    TagTable* t = Table();
    return t ? t->Value(Kind::Input, inputIndex) : 0.0f;
}

PVLINK_API int32_t SetTagReading(int32_t inputIndex, float value) noexcept {
    TagTable* t = Table();
    return t && t->SetValue(Kind::Input, inputIndex, value) ? kOk : kFailed;
}

PVLINK_API int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t, int32_t) noexcept {
    TagTable* t = Table();
    return t && t->SetValue(Kind::Output, outputIndex, value) ? kOk : kFailed;
}

// The table is always current, so there is nothing to fetch; fails when there is no table.
PVLINK_API int32_t ReadInputModule() noexcept {
    return Table() ? kOk : kFailed;
}

// No table: no host, so nothing is running.
PVLINK_API int32_t IsAutoloaderRunning() noexcept {
    TagTable* t = Table();
    return t && t->AutoloaderRunning() ? 1 : 0;
}

// The simulated host has no dialog: the user keeps the current number.
PVLINK_API int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t currentNumber, const char*) noexcept {
    return currentNumber;
}

// The name's first bufferSize bytes, the rest of the buffer NULs. A name as long as the
// buffer fills it without a terminating NUL, as a fixed-length text does.
PVLINK_API int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) noexcept {
    if (!buffer || bufferSize <= 0) return kFailed;
    std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    if ((kind != 0 && kind != 1) || !TagTable::InRange(static_cast<Kind>(kind), index)) return kFailed;
    TagTable* t = Table();
    if (!t) return kOk;
    try {
        const std::string name = t->Name(static_cast<Kind>(kind), index);
        std::memcpy(buffer, name.data(), std::min(name.size(), static_cast<size_t>(bufferSize)));
        return kOk;
    } catch (...) {
        return kFailed;
    }
}
