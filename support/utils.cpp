/*
 * Small string and path helpers, each of which returns a fallback instead of failing.
 */
#include "support/utils.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

std::string ExecutablePath() {
    std::error_code ec;
    // /proc/self/exe is the Linux symlink to the running binary; any error reading it gives "".
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string NL(int16_t n) {
    std::string out;
    for (int16_t i = 0; i < n; ++i)
        out += "\r\n";
    return out;
}

std::string Trim(std::string_view text) {
    // Only spaces are stripped; tabs and line breaks stay.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string TrimNull(std::string_view text) {
    const size_t nul = text.find('\0');
    // Text with no NUL at all gives "", so ordinary text without a terminator comes back empty
    // rather than trimmed.
    if (nul == std::string_view::npos || nul == 0) return "";
    return Trim(text.substr(0, nul));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace velmora
