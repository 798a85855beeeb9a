// Where the program's own files are. Fixed at start-up; tests point them at a
// temporary folder.
#pragma once

#include <string>

namespace velmora {

// The executable's folder, without a trailing separator (a program in "/" gives "",
// so ProgramFolder() + "/VelmoraII.mdb" is still right).
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder); // "" = the executable's folder again

extern std::string ConfigDbPath;    // ProgramFolder() + "/VelmoraII.mdb"
extern std::string StatusLogPath;   // ProgramFolder() + "/VelmoraII.log"
extern std::string VersionFilePath; // ProgramFolder() + "/VelmoraII.ver"

// Sets the three paths from ProgramFolder().
void SetProgramPaths();

} // namespace velmora
