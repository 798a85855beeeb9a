// The host's side of the profile file win.ini: where it is, one value of it, and the
// folders the host keeps in section [tesshost].
#pragma once

#include <optional>
#include <string>

namespace hostsim {

// $XDG_CONFIG_HOME/win.ini, or ~/.config/win.ini when that variable is unset or empty;
// empty when neither it nor HOME is known.
std::string WinIniPath();

// The value of key in [section] of the INI file at path; section and key match without
// regard to letter case, the first match wins, blanks around the value and one pair of
// surrounding quotes are removed. Empty when the file, the section or the key is missing.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key);

// IniValue of win.ini.
std::string ProfileValue(const std::string& section, const std::string& key);

// The folder without trailing "/" (the root "/" stays).
std::string WithoutTrailingSeparators(std::string folder);

// The host keeps its tag table in "storedirectory" of [tesshost] when that is set,
// otherwise in the host folder itself.
std::string StoreFolderFor(const std::string& hostFolder);

// The folders a host tool works on: the host folder (the host's files: its library, its
// programs, their profiles) and the store folder (the tag table).
struct HostFolders {
    std::string host;
    std::string store;
};

// The folders of a tool given `--host DIR` (hostOption) or not (nullptr); the rule is
// kHostFolderRules. nullopt, with a one-line reason in `error`, when no host folder is
// named or the store folder is not a folder.
std::optional<HostFolders> ResolveHostFolders(const std::string* hostOption, std::string& error);

// The rule of ResolveHostFolders as the tools' help text says it.
extern const char* const kHostFolderRules;

} // namespace hostsim
