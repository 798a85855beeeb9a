#include "hostsim/pvwatch/class_registration.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostsim {

namespace {

std::string Escaped(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') u = static_cast<unsigned char>(u - 'A' + 'a');
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-') {
            out += static_cast<char>(u);
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

} // namespace

std::string ClassRegistryFolder() {
    std::string runtime;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
        runtime = value;
        while (!runtime.empty() && runtime.back() == '/')
            runtime.pop_back();
    }
    const std::string folder =
        runtime.empty() ? "/tmp/velmora-" + std::to_string(::getuid()) : runtime + "/velmora";
    ::mkdir(folder.c_str(), 0700);
    // A folder someone else made could fake or hide registrations.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    return folder;
}

std::string ClassRegistrationFile(const std::string& className) {
    const std::string folder = ClassRegistryFolder();
    return folder.empty() ? std::string() : folder + "/app-" + Escaped(className) + "@.lock";
}

ClassRegistration::ClassRegistration(const std::string& className) : file_(ClassRegistrationFile(className)) {
    if (file_.empty()) return;
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Shared: a prober takes the lock exclusively only for a moment, so this waits briefly.
    int rc;
    do
        rc = ::flock(fd_, LOCK_SH);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ClassRegistration::~ClassRegistration() {
    // The file stays: removing it could race with a registrant that has just opened it.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace hostsim
