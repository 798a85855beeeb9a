// The program's side of the host installation: the start-up check for the host's tag
// library and the host's backup list.
#pragma once

#include <string>

namespace velmora {

class clsTess;

// Where the host lives when win.ini does not say.
inline constexpr const char* kDefaultHostFolder = "/opt/tessdir";

// The path of the regular file in `folder` (without trailing separator, "" = the root)
// whose name equals `name` without regard to letter case (the exact name is preferred
// when several differ only in case); "" when there is none. The caller's spelling of a
// name may differ from the installed file's.
std::string FindFileAnyCase(const std::string& folder, const std::string& name);

// Checks that the host folder of win.ini holds the tag library (any letter case of
// "pvlink.so"), loads it and makes it the program's tag library through `host` (when
// given). When it is missing, shows the warning and asks the main window to close; the
// result says whether the library was found, so the caller can stop.
bool LoadTagLibrary(clsTess* host);

// Makes sure `path` is in the host's backup list vbbackup.txt (host folder of win.ini, or
// kDefaultHostFolder): one path a line, lines ended by CR LF. Creates the list when
// missing; appends the path as given unless a line already contains it, whatever the case.
// Failures are reported under "mdlGeneral.AddFileToBackupLog".
void AddFileToBackupLog(const std::string& path);

} // namespace velmora
