// The host's tag library. Every process that loads it shares one tag table, the file in
// the host's store folder, mapped at the first call. The library follows the file: a
// table the host puts in place (tessctl reset) is taken up within a second, and a table
// that is cut short or damaged makes the calls fail, never the process (see
// live_table.h and bus_trap.h). Each change of that state is told once on stderr.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "hostsim/pvlink/host_tags.h"
#include "hostsim/pvlink/tag_dialog.h"
#include "tag_table.h"

#define PVLINK_API extern "C" __attribute__((visibility("default")))

namespace {

using hostsim::Kind;
using hostsim::TagTable;
using hostsim::pvlink::HostTags;

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;

// use(TagTable&) under the library's lock; `failed` when there is no usable table, or
// anything goes wrong on the way.
template <class Use, class Result> Result WithTable(Use&& use, Result failed) noexcept {
    try {
        return HostTags::Instance().WithTable(use, failed);
    } catch (...) {
        return failed;
    }
}

} // namespace

// A reading has no failure value: without a usable table it is 0.
PVLINK_API float GetTagReading(int32_t inputIndex) noexcept {
    return WithTable([&](TagTable& t) { return t.Value(Kind::Input, inputIndex); }, 0.0f);
}

// The reading with its fate: 0 with *value set, or -1 with *value 0 when there is no
// reading to give (no usable table, a table cut short before the tag, a tag out of range).
// A caller that knows this call need never take GetTagReading's 0 for a measurement.
PVLINK_API int32_t GetTagReadingStatus(int32_t inputIndex, float* value) noexcept {
    if (!value) return kFailed;
    *value = 0.0f;
    if (!TagTable::InRange(Kind::Input, inputIndex)) return kFailed;
    const auto read = WithTable(
        [&](TagTable& t) -> std::optional<float> { return t.TryValue(Kind::Input, inputIndex); },
        std::optional<float>());
    if (!read) return kFailed;
    *value = *read;
    return kOk;
}

PVLINK_API int32_t SetTagReading(int32_t inputIndex, float value) noexcept {
    return WithTable([&](TagTable& t) { return t.SetValue(Kind::Input, inputIndex, value) ? kOk : kFailed; },
                     kFailed);
}

PVLINK_API int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t, int32_t) noexcept {
    return WithTable(
        [&](TagTable& t) { return t.SetValue(Kind::Output, outputIndex, value) ? kOk : kFailed; }, kFailed);
}

// The table is always current, so there is nothing to fetch; the library looks at the
// table file at once, so a table the host has just put in place is used from here on.
// Fails when there is no usable table.
PVLINK_API int32_t ReadInputModule() noexcept {
    try {
        HostTags::Instance().CheckSoon();
    } catch (...) {
        return kFailed;
    }
    return WithTable([](TagTable&) { return kOk; }, kFailed);
}

// No usable table: no host, so nothing is running.
PVLINK_API int32_t IsAutoloaderRunning() noexcept {
    return WithTable([](TagTable& t) { return t.AutoloaderRunning() ? 1 : 0; }, 0);
}

// The host's tag dialog (tag_dialog.h); the current number when it cannot be shown.
PVLINK_API int32_t DisplayTagNumberDlg(intptr_t ownerWindow, int32_t kind, int32_t currentNumber,
                                       const char* title) noexcept {
    try {
        return hostsim::pvlink::ShowTagNumberDialog(ownerWindow, kind, currentNumber, title);
    } catch (...) {
        return currentNumber;
    }
}

// The name's first bufferSize bytes, the rest of the buffer NULs. A name as long as the
// buffer fills it without a terminating NUL, as a fixed-length text does. Fails, with the
// buffer all NULs, for a tag out of range or when there is no usable table.
PVLINK_API int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) noexcept {
    if (!buffer || bufferSize <= 0) return kFailed;
    std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    if ((kind != 0 && kind != 1) || !TagTable::InRange(static_cast<Kind>(kind), index)) return kFailed;
    const auto name = WithTable(
        [&](TagTable& t) -> std::optional<std::string> { return t.Name(static_cast<Kind>(kind), index); },
        std::optional<std::string>());
    if (!name) return kFailed;
    std::memcpy(buffer, name->data(), std::min(name->size(), static_cast<size_t>(bufferSize)));
    return kOk;
}
