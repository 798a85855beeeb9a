/*
 * Wraps POSIX services for the host integration. Settings and registry folders come from XDG
 * variables with fallbacks, and settings values come from a line scan of an INI file. A running
 * program is shown by flock locks on files named from the escaped, lower-cased class and caption:
 * registrants hold shared locks, and AppRun probes with a non-blocking exclusive lock that
 * succeeds only when no one holds the file. FolderLock takes that exclusive lock and keeps it, and
 * loaded libraries live in one process-wide table of small ids.
 */
#include "support/clsapi.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "support/utils.h"

namespace velmora {

namespace {

std::string StripTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// Unset, empty or relative values all give "", which callers treat as absent.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? StripTrailingSlashes(value) : std::string();
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return StripTrailingSlashes(home);
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return StripTrailingSlashes(found->pw_dir);
    return "";
}

std::string_view TrimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return LowerAscii(a) == LowerAscii(b);
}

// Finds the key's raw value; false when the file, the section or the key is missing.
bool FindIniValue(std::istream& in, const std::string& section, const std::string& key, std::string& value) {
    // Scans every line in order and returns the first matching key in any section whose header
    // matches, so a repeated section is searched again.
    bool inSection = false;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string_view line = TrimBlanks(raw);
        // A CR left by CRLF line ends is not a blank to TrimBlanks, so it is cut here and the rest
        // is trimmed again.
        if (!line.empty() && line.back() == '\r') line = TrimBlanks(line.substr(0, line.size() - 1));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // The header name is trimmed before the comparison, so [ Main ] matches main. A header
            // without ']' ends the current section.
            inSection =
                close != std::string_view::npos && SameNoCase(TrimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameNoCase(TrimBlanks(line.substr(0, eq)), key)) continue;
        std::string_view v = TrimBlanks(line.substr(eq + 1));
        // Quotes are removed only as a matching pair: 'abc' gives abc, while a value opened with
        // one kind of quote and closed with the other stays as written.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        value = std::string(v);
        return true;
    }
    return false;
}

std::string Escaped(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Lower-cases first, so names that differ only in letter case share one file. Because '@' is
    // always escaped, the '@' after the class ends it exactly: the prefix app-a@ of class a never
    // matches class a@b, stored as app-a%40b@.
    for (const char c : LowerAscii(text)) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '.' || c == '_' || c == '-') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string RegistrationPrefix(const std::string& className) {
    return "app-" + Escaped(className) + "@";
}

// True when some process holds a registration lock on the file.
bool LockHeld(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    // The exclusive probe fails with EWOULDBLOCK only when another open file holds a lock, shared
    // or exclusive; any other failure counts as not held.
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    close(fd); // also drops our own probe lock
    return held;
}

struct Libraries {
    // Ids start at 1 and are never reused within the process, so 0 stays free to mean failure.
    std::map<int32_t, void*> byId;
    int32_t lastId = 0;
};
Libraries& LoadedLibraries() {
    static Libraries libraries;
    return libraries;
}

} // namespace

std::string ConfigFolder() {
    const std::string xdg = AbsoluteEnv("XDG_CONFIG_HOME");
    return xdg.empty() ? HomeFolder() + "/.config" : xdg;
}

std::string WinIniPath() {
    return ConfigFolder() + "/win.ini";
}

std::string AppRegistryFolder() {
    const std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime.empty() ? "/tmp/velmora-" + std::to_string(getuid()) : runtime + "/velmora";
    // On an existing folder mkdir fails, and that is ignored because the lstat check decides
    // either way. Using lstat rather than stat refuses a symbolic link in the folder's place.
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    // A folder someone else made could be used to fake or hide registrations.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return folder;
}

std::string AppRegistrationFile(const std::string& className, const std::string& caption) {
    const std::string folder = AppRegistryFolder();
    return folder.empty() ? "" : folder + "/" + RegistrationPrefix(className) + Escaped(caption) + ".lock";
}

// Any failure leaves fd_ at -1, so Held reports false, and exceptions from building the path end
// the same way.
AppRegistration::AppRegistration(const std::string& className, const std::string& caption) {
    try {
        const std::string path = AppRegistrationFile(className, caption);
        if (path.empty()) return;
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // Shared, so several registrants coexist; only a probe takes the lock exclusively,
        // and it lets go at once, so waiting here is brief.
        int rc;
        do
            rc = flock(fd_, LOCK_SH);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            close(fd_);
            fd_ = -1;
        }
    } catch (...) {
    }
}

AppRegistration::~AppRegistration() {
    // The file stays: removing it could race with a registrant that has just opened it.
    if (fd_ >= 0) close(fd_);
}

FolderLock::FolderLock(const std::string& folder, const std::string& fileName) {
    try {
        const std::string path = folder + "/" + fileName;
        // Readable by everyone, so a copy started by another user can still lock it; the
        // file-creation mask decides whether the group may write it too.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // The fallbacks run in order: create or open for writing, then an existing file for
        // reading, then the folder itself. flock needs no write access on any of them.
        if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        int rc;
        // Non-blocking, so a second copy fails at once instead of waiting; fd_ is set only after
        // the lock is taken.
        do
            rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            close(fd);
            return;
        }
        fd_ = fd;
    } catch (...) {
    }
}

FolderLock::~FolderLock() {
    // The file stays: removing it could race with a copy that has just opened it.
    if (fd_ >= 0) close(fd_);
}

std::string clsAPI::GetIni(const std::string& section, const std::string& key, const std::string& file) {
    try {
        if (section.empty() || key.empty() || file.empty()) return "";
        // Any '/' makes the name a path used as given, with relative paths taken from the working
        // directory; a bare name is looked up in ConfigFolder().
        const std::string path = file.find('/') == std::string::npos ? ConfigFolder() + "/" + file : file;
        std::ifstream in(path, std::ios::binary);
        std::string value;
        if (!in || !FindIniValue(in, section, key, value)) return "";
        // The value comes back through a 256-character buffer: 255 characters and a NUL.
        std::string buffer = value.substr(0, 255);
        buffer.resize(256, '\0');
        return TrimNull(buffer);
    } catch (...) {
        return "";
    }
}

bool clsAPI::AppRun(const std::string& className, const std::string& caption) {
    try {
        if (!caption.empty()) {
            const std::string path = AppRegistrationFile(className, caption);
            // With a caption, only that one file is probed. Without one, each file with the
            // class's prefix is probed until one is held.
            return !path.empty() && LockHeld(path);
        }
        const std::string folder = AppRegistryFolder();
        if (folder.empty()) return false;
        DIR* dir = opendir(folder.c_str());
        if (!dir) return false;
        const std::string prefix = RegistrationPrefix(className);
        bool running = false;
        while (!running) {
            const dirent* entry = readdir(dir);
            if (!entry) break;
            const std::string_view name = entry->d_name;
            // Files stay behind after their registrants end, but they are passed over because no
            // lock is held on them. The prefix also rules out . and ..
            if (name.starts_with(prefix) && name.ends_with(".lock"))
                running = LockHeld(folder + "/" + std::string(name));
        }
        closedir(dir);
        return running;
    } catch (...) {
        return false;
    }
}

int32_t clsAPI::ApiLoadLibrary(const std::string& file) {
    try {
        if (file.empty()) return 0;
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails
        // here and gives 0. Loading the same file twice gives two ids.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return 0;
        Libraries& libs = LoadedLibraries();
        const int32_t id = ++libs.lastId;
        libs.byId[id] = handle;
        return id;
    } catch (...) {
        return 0;
    }
}

int32_t clsAPI::ApiFreeLibrary(int32_t handle) {
    try {
        Libraries& libs = LoadedLibraries();
        const auto it = libs.byId.find(handle);
        if (it == libs.byId.end()) return 0;
        void* native = it->second;
        // The id is forgotten before dlclose, so it is gone even when dlclose reports failure.
        libs.byId.erase(it);
        return dlclose(native) == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void* clsAPI::LibraryHandle(int32_t handle) {
    const auto& byId = LoadedLibraries().byId;
    const auto it = byId.find(handle);
    return it == byId.end() ? nullptr : it->second;
}

} // namespace velmora
