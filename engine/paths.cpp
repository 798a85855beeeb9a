/*
 * Resolves the data and executable folders. A folder set through SetProgramFolder wins for both.
 * Otherwise the data folder is the one named by the marker beside the executable, else the
 * executable's own folder. SetProgramPaths copies the result into the three path globals, so it
 * must run again after any SetProgramFolder.
 */
#include "engine/paths.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

std::string ConfigDbPath;
std::string StatusLogPath;
std::string VersionFilePath;

namespace {
std::string g_override;
bool g_overridden = false;

std::string WithoutTrailingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string OwnFolder() {
    char buf[PATH_MAX];
    // readlink does not null-terminate its result, so only its n bytes are used. Any failure falls
    // back to ".".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.find_last_of('/');
    // "/opt/v/bin/velmora" gives "/opt/v/bin"; an executable in "/" gives "".
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The data folder the marker beside the executable names; "" without a usable marker.
std::string MarkedDataFolder(const std::string& executableFolder) {
    std::ifstream in(executableFolder + "/" + kDataFolderMarker);
    std::string line;
    if (!in || !std::getline(in, line)) return "";
    // Trailing CR, spaces and tabs are stripped, so a marker saved with CRLF line endings still
    // names the folder.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    if (line.empty()) return "";
    // A relative line such as "../data" beside "/opt/v/bin" becomes "/opt/v/bin/../data", which is
    // normalised to "/opt/v/data".
    const std::string folder = line.front() == '/' ? line : executableFolder + "/" + line;
    return std::filesystem::path(folder).lexically_normal().string();
}

// Read once: the marker belongs to the installation and does not change while it runs.
const std::string& InstalledDataFolder() {
    // A function-local static is initialised once, thread-safely, and SetProgramFolder never
    // changes it.
    static const std::string folder = MarkedDataFolder(OwnFolder());
    return folder;
}
} // namespace

std::string ExecutableFolder() {
    return WithoutTrailingSlashes(g_overridden ? g_override : OwnFolder());
}

bool SharedDataFolder() {
    return !g_overridden && !InstalledDataFolder().empty();
}

std::string ProgramFolder() {
    if (g_overridden) return WithoutTrailingSlashes(g_override);
    const std::string& marked = InstalledDataFolder();
    return WithoutTrailingSlashes(marked.empty() ? OwnFolder() : marked);
}

void SetProgramFolder(const std::string& folder) {
    g_override = folder;
    g_overridden = !folder.empty();
}

void ShareNewFilesWithGroup() {
    // umask can only be read by setting it, so it is set to 0 and then restored without the group
    // bits: 022 becomes 002.
    const mode_t mask = umask(0);
    umask(mask & ~static_cast<mode_t>(S_IWGRP | S_IRGRP | S_IXGRP));
}

void SetProgramPaths() {
    const std::string f = ProgramFolder();
    ConfigDbPath = f + "/VelmoraII.mdb";
    StatusLogPath = f + "/VelmoraII.log";
    VersionFilePath = f + "/VelmoraII.ver";
}

} // namespace velmora
