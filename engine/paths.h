// Where the program's own files are. Fixed at start-up; tests point them at a
// temporary folder.
//
// A program run from a build or copy folder keeps its data beside itself. An installed
// one cannot (its folder belongs to the system and to no operator): the installation puts
// a one-line file, VelmoraII.datadir, beside the executable naming the shared data folder
// every operator of the station uses (relative to the executable's folder, so the same
// tree works under any prefix or scratch root).
#pragma once

#include <string>

namespace velmora {

// The file beside an installed executable that names its data folder.
inline constexpr const char* kDataFolderMarker = "VelmoraII.datadir";

// Where the program's data lives (configuration, logs, store files), without a trailing
// separator (a program in "/" gives "", so ProgramFolder() + "/VelmoraII.mdb" is still
// right): the folder named by the marker when there is one, else the executable's.
std::string ProgramFolder();
// Where the executable and what ships with it (the help) live.
std::string ExecutableFolder();
// Points both folders at `folder`; "" = back to the executable's own.
void SetProgramFolder(const std::string& folder);
// True when the data folder is the installation's shared one, which every member of the
// operators' group writes to.
bool SharedDataFolder();
// For a shared data folder: what the program creates there (files, folders) is
// group-writable, whatever the operator's login left the file-creation mask at.
void ShareNewFilesWithGroup();

extern std::string ConfigDbPath;    // ProgramFolder() + "/VelmoraII.mdb"
extern std::string StatusLogPath;   // ProgramFolder() + "/VelmoraII.log"
extern std::string VersionFilePath; // ProgramFolder() + "/VelmoraII.ver"

// Sets the three paths from ProgramFolder().
void SetProgramPaths();

} // namespace velmora
