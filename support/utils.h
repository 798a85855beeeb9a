// Small routines shared by the whole program. None of them fails loudly: a failure
// gives the fallback described with each. ProgramFolder() is in engine/paths.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Full path of the running executable (from /proc/self/exe); "" when it cannot be read.
std::string ExecutablePath();

// n times CR LF; "" for n < 1.
std::string NL(int16_t n);

// The text with leading and trailing blanks removed (blanks only, as the platform's Trim).
std::string Trim(std::string_view text);

// The part before the first NUL with leading and trailing blanks removed; "" when the
// text holds no NUL or starts with one (an unfilled or empty C buffer).
std::string TrimNull(std::string_view text);

// Lower-cases ASCII letters only; other bytes are kept as they are.
std::string LowerAscii(std::string_view text);

} // namespace velmora
