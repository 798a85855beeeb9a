// The host's side of the profile file win.ini: where it is, one value of it, and the
// folders the host keeps in section [tesshost].
#pragma once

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

} // namespace hostsim
