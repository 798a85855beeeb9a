#include "engine/paths.h"

#include <climits>
#include <unistd.h>

namespace velmora {

std::string ConfigDbPath;
std::string StatusLogPath;
std::string VersionFilePath;

namespace {
std::string g_override;
bool g_overridden = false;

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
} // namespace

std::string ProgramFolder() {
    std::string folder = g_overridden ? g_override : ExecutableFolder();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void SetProgramFolder(const std::string& folder) {
    g_override = folder;
    g_overridden = !folder.empty();
}

void SetProgramPaths() {
    const std::string f = ProgramFolder();
    ConfigDbPath = f + "/VelmoraII.mdb";
    StatusLogPath = f + "/VelmoraII.log";
    VersionFilePath = f + "/VelmoraII.ver";
}

} // namespace velmora
