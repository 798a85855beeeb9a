#include "hostsim/pvlink/host_tags.h"

#include <cstdio>

#include <dlfcn.h>

#include "profile.h"

namespace hostsim::pvlink {

namespace {

// How often a running library looks whether its table file was replaced or damaged. An
// access that finds the table damaged makes it look at once.
constexpr auto kRecheck = std::chrono::seconds(1);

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

} // namespace

HostTags& HostTags::Instance() {
    // Destroyed when the library is unloaded: closing its table puts back the SIGBUS handler
    // that was there before ours (bus_trap.h), so nothing is left pointing into this copy.
    static HostTags host;
    return host;
}

HostTags::HostTags() : live_(StoreFolderFor(HostFolder()), kRecheck) {}

TagTable* HostTags::Current() {
    TagTable* table = live_.Get();
    // Each change of state is told once, not at every call.
    if (live_.Problem() != reported_) {
        if (table)
            std::fprintf(stderr, "pvlink: tag table %s in use again\n",
                         TagTable::PathIn(live_.Folder()).c_str());
        else
            std::fprintf(stderr, "pvlink: no tag table: %s\n", live_.Problem().c_str());
        reported_ = live_.Problem();
    }
    return table;
}

void HostTags::CheckSoon() {
    const std::lock_guard<std::mutex> lock(lock_);
    live_.CheckSoon();
}

std::vector<TagRow> SnapshotTags(Kind kind) {
    return HostTags::Instance().WithTable(
        [kind](TagTable& table) {
            std::vector<TagRow> rows;
            for (int32_t i = 0; TagTable::InRange(kind, i); ++i)
                rows.push_back({table.Name(kind, i), table.HasValue(kind, i), table.Value(kind, i)});
            return rows;
        },
        std::vector<TagRow>{});
}

} // namespace hostsim::pvlink
