// Small routines shared by the whole program. None of them fails loudly: a failure
// gives the fallback described with each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Full path of the running executable (from /proc/self/exe); "" when it cannot be read.
std::string ExecutablePath();

// The folder of the running executable without a trailing "/". A program in the root
// folder gives "", so ProgramFolder() + "/VelmoraII.mdb" is still "/VelmoraII.mdb".
// When the executable's path cannot be read, the current folder is used instead.
std::string ProgramFolder();

// n times CR LF; "" for n < 1.
std::string NL(int16_t n);

// The part before the first NUL with leading and trailing blanks removed; "" when the
// text holds no NUL or starts with one (an unfilled or empty C buffer).
std::string TrimNull(std::string_view text);

// Lower-cases ASCII letters only; other bytes are kept as they are.
std::string LowerAscii(std::string_view text);

} // namespace velmora
