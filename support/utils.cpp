#include "support/utils.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

std::string ExecutablePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string NL(int16_t n) {
    std::string out;
    for (int16_t i = 0; i < n; ++i)
        out += "\r\n";
    return out;
}

std::string TrimNull(std::string_view text) {
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos || nul == 0) return "";
    std::string_view part = text.substr(0, nul);
    const size_t first = part.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const size_t last = part.find_last_not_of(' ');
    return std::string(part.substr(first, last - first + 1));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace velmora
