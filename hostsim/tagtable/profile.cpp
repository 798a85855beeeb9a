/*
 * Reads the host's settings from win.ini and turns them into the folders the tools work on.
 * WinIniPath finds the file from the environment, IniValue scans it line by line for one key of
 * one section, and ProfileValue joins the two. StoreFolderFor and ResolveHostFolders build on
 * ProfileValue and strip trailing slashes, so that a folder compares equal however it was written.
 * Nothing is cached: every call reads the file again.
 */
#include "profile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace hostsim {

namespace {

std::string Trim(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    // The reverse search's base() is one past the last non-blank. For an all-blank line b is end
    // and e is begin, so the result is empty; "  ab \t" gives "ab".
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

// Lengths are compared first because std::equal reads as many characters of b as a has; "TessHost"
// then matches "tesshost" byte by byte after tolower.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string WinIniPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset, the same as a missing one.
    if (config && *config) return std::string(config) + "/win.ini";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/win.ini";
    return {};
}

std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        // A comment mark counts only at the start of the trimmed line; a ';' later in a value
        // stays part of the value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // "[ TessHost ]" takes the text between '[' and the first ']', trims it and matches. A
            // header without ']' leaves inSection false, so its keys are skipped until the next
            // valid header.
            inSection = close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        const auto eq = line.find('=');
        // Only the first '=' splits the line, so "k = a=b" gives the value "a=b".
        if (!inSection || eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), key)) continue;
        std::string value = Trim(line.substr(eq + 1));
        // One matching pair is stripped: "\"a b\"" gives "a b". A lone quote or mismatched quotes
        // stay as they are.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first match returns, so a later duplicate, even in a repeated section, is never
        // seen.
        return value;
    }
    // A file that cannot be opened fails the first getline and lands here, the same as a missing
    // key.
    return {};
}

std::string ProfileValue(const std::string& section, const std::string& key) {
    const std::string path = WinIniPath();
    return path.empty() ? std::string() : IniValue(path, section, key);
}

std::string WithoutTrailingSeparators(std::string folder) {
    // "a//" becomes "a" and "//" becomes "/", because the loop stops at one character.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string StoreFolderFor(const std::string& hostFolder) {
    const std::string store = WithoutTrailingSeparators(ProfileValue("tesshost", "storedirectory"));
    return store.empty() ? WithoutTrailingSeparators(hostFolder) : store;
}

const char* const kHostFolderRules =
    R"(Folders: the host folder is DIR, or else the "directory" key of section [tesshost] in
$XDG_CONFIG_HOME/win.ini (~/.config/win.ini when XDG_CONFIG_HOME is not set). The tag
table, file "tesstags.dat", lives in the host's store folder: the "storedirectory" key of
that section when it is set, otherwise the host folder. With --host, "storedirectory"
counts only when "directory" names DIR itself; any other DIR holds its own table.
)";

std::optional<HostFolders> ResolveHostFolders(const std::string* hostOption, std::string& error) {
    const std::string profileHost = WithoutTrailingSeparators(ProfileValue("tesshost", "directory"));
    HostFolders folders;
    folders.host = hostOption ? WithoutTrailingSeparators(*hostOption) : profileHost;
    if (folders.host.empty()) {
        error = "no host folder: give --host DIR or set \"directory\" in [tesshost] of " + WinIniPath();
        return std::nullopt;
    }
    // A folder named on the command line is a host of its own unless the profile names it.
    folders.store = !hostOption || folders.host == profileHost ? StoreFolderFor(folders.host) : folders.host;
    struct stat st {};
    // Only the store folder is checked here, since that is the folder the table file lives in.
    if (::stat(folders.store.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "no host folder " + folders.store;
        return std::nullopt;
    }
    return folders;
}

} // namespace hostsim
