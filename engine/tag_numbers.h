// Tag numbers as the operator sets them and the records keep them: input tags 1..1024,
// output tags 2001..4048, anything else is "no tag". The host's library addresses them
// differently: readings and writes by a zero-based index within the kind, its tag dialog
// and name lookup by a kind (0 input, 1 output) and, for outputs, a number 1..2048 within
// that kind. Every conversion between the two goes through here, so a range can never be
// one tag wider in one place than in another.
#pragma once

#include <cstdint>

namespace velmora {

inline constexpr int32_t kFirstInputTag = 1;
inline constexpr int32_t kLastInputTag = 1024;
inline constexpr int32_t kFirstOutputTag = 2001;
inline constexpr int32_t kLastOutputTag = 4048;

// The kinds of the host's tag dialog and name lookup.
inline constexpr int32_t kInputTagKind = 0;
inline constexpr int32_t kOutputTagKind = 1;
// How many characters of a tag's name the program asks the host for and shows.
inline constexpr int32_t kInputTagNameMax = 20;
inline constexpr int32_t kOutputTagNameMax = 30;

constexpr bool IsInputTag(int32_t tag) {
    return tag >= kFirstInputTag && tag <= kLastInputTag;
}
constexpr bool IsOutputTag(int32_t tag) {
    return tag >= kFirstOutputTag && tag <= kLastOutputTag;
}

// The library's zero-based index of a valid tag of the kind.
constexpr int32_t InputTagIndex(int32_t tag) {
    return tag - kFirstInputTag;
}
constexpr int32_t OutputTagIndex(int32_t tag) {
    return tag - kFirstOutputTag;
}

// An output tag as the tag dialog numbers it within its kind (2001 is 1), and back.
constexpr int32_t OutputDialogNumber(int32_t tag) {
    return tag - (kFirstOutputTag - 1);
}
constexpr int32_t OutputTagOfDialogNumber(int32_t number) {
    return number + (kFirstOutputTag - 1);
}

} // namespace velmora
