// The program's side of central records: velmora-sync kept running beside the program
// while central records are on, and its status file read once a minute, so the status bar
// and the status log say when the central copy falls behind. Nothing here ever waits for
// the companion or the database: the scan cycle only looks at a process and reads one
// small file.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// The companion program, installed beside the program's executable.
inline constexpr const char* kSyncProgramName = "velmora-sync";
// The status file velmora-sync writes, in the data folder.
inline constexpr const char* kCentralStatusFile = "VelmoraII.central";
// Behind for longer than this before the status bar and the log say so.
inline constexpr int64_t kCentralBehindSeconds = 5 * 60;

std::string SyncProgramPath();
std::string CentralStatusPath();
// This machine's host name ("" when it has none).
std::string HostName();
// The station name velmora-sync is given: the stored one, or the default (client name and
// host name) while none is stored.
std::string CentralStationName();
// velmora-sync's arguments for the settings now in CentralSetup.
std::vector<std::string> SyncArguments();

// Program start, once the configuration is loaded: starts velmora-sync when central
// records are on.
void StartCentralRecords();
// Each tick: watches the companion (started again after a pause when it ended unasked)
// and, on the first tick of each minute, reads the status file.
void CentralRecordsTick();
// The settings were saved: a companion of the old settings is ended, one of the new
// started (none when turned off); a status line of the old settings goes.
void CentralSetupChanged();
// Program end: ends velmora-sync (SIGTERM, then SIGKILL after a short wait).
void StopCentralRecords();

// The companion's process id, or -1; for tests.
int CentralSyncPid();
// Ends the companion at once and forgets what the status file said; for tests.
void ResetCentralRecords();

} // namespace velmora
