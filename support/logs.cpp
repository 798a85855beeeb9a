#include "support/logs.h"

#include <syslog.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "runtime/clock.h"
#include "runtime/oledate.h"
#include "support/paths.h"
#include "support/utils.h"

namespace velmora {

namespace fs = std::filesystem;

std::string StatusLogBackupName(const std::string& log, int n) {
    const std::string stem = log.substr(0, log.size() >= 3 ? log.size() - 3 : 0);
    const char digits[3] = {static_cast<char>('0' + (n / 10) % 10), static_cast<char>('0' + n % 10), 0};
    return stem + "@" + digits;
}

std::string ClassLogBackupName(const std::string& log, int n) {
    std::string name = log.empty() ? log : log.substr(0, log.size() - 1);
    return name + std::to_string(n);
}

std::string LogLine(const std::string& text) {
    // Fixed separators: the line has to read the same whatever the machine's locale.
    return FormatDate(Now(), "dd/mm/yy hh:mm:ss") + " - " + text + "\r\n";
}

namespace {

// Writes the line with the given fopen mode; false when it did not reach the file (no
// such folder, no permission, a full disk: the close is where a full disk shows).
bool WriteWithMode(const std::string& path, const std::string& line, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

bool WriteLogLine(const std::string& log, const std::string& text, const LogRotation& rotation) noexcept {
    try {
        const std::string line = LogLine(text);
        std::error_code ec;
        if (!fs::exists(log, ec)) return WriteWithMode(log, line, "wb");
        const uintmax_t size = fs::file_size(log, ec);
        if (!ec && size > rotation.limit) {
            for (int n = rotation.backups; n >= 1; --n) {
                const std::string source = n == 1 ? log : rotation.backupName(log, n - 1);
                std::error_code step;
                if (fs::exists(source, step))
                    fs::copy_file(source, rotation.backupName(log, n), fs::copy_options::overwrite_existing,
                                  step);
            }
            return WriteWithMode(log, line, "wb"); // recreated empty, then the line
        }
        return WriteWithMode(log, line, "ab");
    } catch (...) {
        // Nothing here is reported: the reporter itself ends up in this routine.
        return false;
    }
}

void WriteStatusLog(const std::string& text) noexcept {
    if (WriteLogLine(StatusLogPath, text, kStatusLogRotation)) return;
    // A full or read-only program folder must not swallow the reports: they go to
    // standard error and the system log instead.
    try {
        const std::string line = "VelmoraII: " + text + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        static const bool opened = [] {
            openlog("VelmoraII", LOG_PID, LOG_USER);
            return true;
        }();
        (void)opened;
        syslog(LOG_ERR, "%s", text.c_str());
    } catch (...) {
    }
}

std::string ErrFileFor(const std::string& folder, const std::string& executablePath) {
    // Only the name is lower-cased: the folder names a real directory on a
    // case-sensitive file system.
    return folder + "/" + LowerAscii(fs::path(executablePath).stem().string()) + ".err";
}

clsLog::clsLog() {
    try {
        const std::string exe = ExecutablePath();
        errFile_ = ErrFileFor(ProgramFolder(), exe.empty() ? std::string("VelmoraII") : exe);
    } catch (...) {
    }
}

void clsLog::Log(const std::string& file, const std::string& text) noexcept {
    WriteLogLine(file, text, kClassLogRotation);
}

std::string ClassErrorText(const std::string& className, const std::string& routine, int32_t number,
                           const std::string& description) {
    return className + "," + routine + ",," + std::to_string(number) + "," + description;
}

} // namespace velmora
