// Thin layer over operating-system services for the host integration: settings files,
// "is that program running", and run-time loaded libraries. Every routine drops its
// failures and returns its fallback value.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The user's settings folder: $XDG_CONFIG_HOME when it is an absolute path, otherwise
// $HOME/.config (the home folder from the password database when HOME is unset).
std::string ConfigFolder();
// The user's win.ini: ConfigFolder() + "/win.ini".
std::string WinIniPath();

// Where programs register themselves for AppRun: $XDG_RUNTIME_DIR/velmora when that is
// an absolute path, otherwise /tmp/velmora-<uid>. Created (mode 0700) when missing; a
// folder owned by another user is refused ("").
std::string AppRegistryFolder();

// Marks this process as a running program of `className` with `caption` for as long as
// the object lives. Any number of processes may register the same names.
//
// How it works, for programs that register without this class: each registration holds
// a shared flock on the file AppRegistryFolder() + "/app-" + Escaped(lower-case class)
// + "@" + Escaped(lower-case caption) + ".lock", where Escaped keeps A-Z a-z 0-9 . _ -
// and writes every other byte as %XX (upper-case hex). The file is opened close-on-exec,
// so programs this process starts never inherit the registration, and the kernel drops
// the lock when the process ends, however it ends.
class AppRegistration {
  public:
    AppRegistration(const std::string& className, const std::string& caption);
    ~AppRegistration();
    AppRegistration(const AppRegistration&) = delete;
    AppRegistration& operator=(const AppRegistration&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// One program per program folder, whoever starts it and whatever its runtime folder:
// an exclusive flock on `folder` + "/" + `fileName`, held for as long as the object
// lives. A folder in which the file cannot be created (read-only) is locked through an
// existing file opened for reading, or else through the folder itself, so a second copy
// is still kept out. The kernel drops the lock when the process ends, however it ends.
class FolderLock {
  public:
    FolderLock(const std::string& folder, const std::string& fileName);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False when another process (or another FolderLock) holds the folder.
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The lock file of a registration (see AppRegistration).
std::string AppRegistrationFile(const std::string& className, const std::string& caption);

class clsAPI {
  public:
    // The key's value from a settings file of "[section]" and "key=value" lines; section
    // and key are compared without regard to letter case, blanks around the value and
    // one pair of enclosing quotes are removed, at most 255 characters are kept. A file
    // name without a folder is taken from the settings folder (so "win.ini" is
    // WinIniPath()). Fallback "".
    static std::string GetIni(const std::string& section, const std::string& key, const std::string& file);

    // True while a program registered under `className` runs for this user; an empty
    // caption matches any caption. Fallback false.
    static bool AppRun(const std::string& className, const std::string& caption);

    // Loads a shared library; the result is a small non-zero number naming it, 0 when it
    // cannot be loaded.
    static int32_t ApiLoadLibrary(const std::string& file);
    // Unloads a library loaded by ApiLoadLibrary; non-zero on success, 0 otherwise.
    static int32_t ApiFreeLibrary(int32_t handle);
    // The loader's own handle behind a number from ApiLoadLibrary (for dlsym); nullptr
    // when the number names no loaded library.
    static void* LibraryHandle(int32_t handle);
};

} // namespace velmora
