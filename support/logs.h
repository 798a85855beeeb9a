// The two text logs: the status log written by the error reporter, and the class error
// log (clsLog) of the host-integration and folder classes. Both are written by one
// routine that opens, appends and closes the file for every line and rotates the file
// into numbered backups once it has grown past its limit.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/errors.h"

namespace velmora {

// How one log is kept: its size limit, how many backups it has and how backup n
// (1 = newest) is named from the log's own path.
struct LogRotation {
    uintmax_t limit; // rotate when strictly larger
    int backups;     // backups 1..backups
    std::string (*backupName)(const std::string& log, int n);
};

// "VelmoraII.log" -> "VelmoraII.@01" .. : the path without its last three characters,
// "@" and the number in two digits.
std::string StatusLogBackupName(const std::string& log, int n);
// "velmoraii.err" -> "velmoraii.er1" .. : the last character replaced by the number.
std::string ClassLogBackupName(const std::string& log, int n);

inline constexpr LogRotation kStatusLogRotation{1'200'000, 4, &StatusLogBackupName};
inline constexpr LogRotation kClassLogRotation{1'400'000, 3, &ClassLogBackupName};

// "dd/mm/yy hh:mm:ss - " + text + CR LF, stamped with Now().
std::string LogLine(const std::string& text);

// Appends LogLine(text) to `log`. A file larger than rotation.limit is first shifted
// into its backups (the oldest is lost) and started afresh with this line alone. Every
// step that fails is skipped. Never throws. Returns whether the line reached the file.
bool WriteLogLine(const std::string& log, const std::string& text, const LogRotation& rotation) noexcept;

// The status log at StatusLogPath; a line that cannot be written there goes to standard
// error and the system log.
void WriteStatusLog(const std::string& text) noexcept;

// folder + "/" + the executable's file name without extension, in lower case, + ".err":
// ("/opt/v", "/usr/bin/VelmoraII") -> "/opt/v/velmoraii.err".
std::string ErrFileFor(const std::string& folder, const std::string& executablePath);

// The class error log. ErrFile is fixed when the instance is created:
// ErrFileFor(ProgramFolder(), the running executable).
class clsLog {
  public:
    clsLog();
    const std::string& ErrFile() const { return errFile_; }
    // One line to `file`, kept at 1,400,000 bytes with 3 backups.
    void Log(const std::string& file, const std::string& text) noexcept;
    void LogError(const std::string& text) noexcept { Log(errFile_, text); }

  private:
    std::string errFile_;
};

// "clsDir,RemoveDirSep,,5,Invalid procedure call or argument".
std::string ClassErrorText(const std::string& className, const std::string& routine, int32_t number,
                           const std::string& description);

// Runs one statement of a class routine; a failure goes to a fresh clsLog as
// ClassErrorText and the routine goes on. Returns true when the statement completed.
template <class F> bool ClassStep(const char* className, const char* routine, F&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        try {
            const VbError e = CurrentError();
            clsLog().LogError(ClassErrorText(className, routine, e.Number(), e.Description()));
        } catch (...) {
        }
        return false;
    }
}

} // namespace velmora
