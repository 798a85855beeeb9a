#include "host/host_app.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/ui_seam.h"
#include "host/clstess.h"
#include "runtime/errors.h"
#include "support/clsapi.h"
#include "support/clsdir.h"
#include "support/utils.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBackupLogStep = "mdlGeneral.AddFileToBackupLog";

// The error the platform gives a file that cannot be opened, from the system's reason.
VbError FileOpenError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return VbError(kErrPathNotFound);
    case ENOSPC:
        return VbError(kErrDiskFull);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return VbError(kErrPathFileAccess);
    default:
        return VbError(kErrDeviceIO);
    }
}

// The host folder from win.ini, or `fallback` when the key is missing or empty.
std::string HostFolderOr(const std::string& fallback) {
    const std::string folder = clsAPI::GetIni("tesshost", "directory", "win.ini");
    return folder.empty() ? fallback : folder;
}

void WriteAll(const std::string& file, const char* mode, const std::string& text) {
    errno = 0;
    std::FILE* f = std::fopen(file.c_str(), mode);
    if (!f) throw FileOpenError(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) throw VbError(kErrDeviceIO);
}

// The warning shown when the host's tag library cannot be found; `library` is the path
// looked for, or "None" without a host folder. `setting` says where the host folder is set
// and why it led nowhere, so the person at the screen knows what to change.
std::string MissingTagLibraryText(const std::string& library, const std::string& setting) {
    return "Warning" + NL(2) + "Either Tessaro has not been installed" + NL(1) +
           "or the Tessaro DLL support file" + NL(1) + library + NL(1) + "could not be found." + NL(2) +
           setting + NL(2) + "Exiting " + kProgramTitle;
}

// "win.ini: <path>, section [tesshost], key directory: <cause>", then what to do.
std::string HostFolderSetting(const std::string& folder) {
    const std::string ini = WinIniPath();
    std::error_code ec;
    std::string cause;
    if (!fs::exists(ini, ec)) {
        cause = "the file does not exist";
    } else if (folder == "None") {
        cause = "not set";
    } else if (!fs::is_directory(folder, ec)) {
        cause = folder + " is not a folder";
    } else {
        cause = std::string(clsTess::kLibraryName) + " is not in " + folder;
    }
    return "win.ini: " + ini + ", section [tesshost], key directory: " + cause + "." + NL(1) +
           "Set it to the host's folder (directory=<folder>) and start again.";
}

} // namespace

std::string FindFileAnyCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // Folders are kept without their trailing separator, so "" is the root.
    const std::string base = folder.empty() ? std::string("/") : folder;
    if (fs::is_regular_file(base + "/" + name, ec)) return folder + "/" + name;
    const std::string wanted = LowerAscii(name);
    std::string found;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::error_code typeError;
        if (LowerAscii(entry) != wanted || !fs::is_regular_file(it->path(), typeError)) continue;
        // Directory order is arbitrary; the smallest name keeps the choice stable.
        if (found.empty() || entry < found) found = entry;
    }
    return found.empty() ? std::string() : folder + "/" + found;
}

bool LoadTagLibrary(clsTess* host) {
    const std::string folder = HostFolderOr("None");
    std::string library = "None";
    bool found = false;
    if (folder != "None") {
        // Only the file name is matched without regard to case: the folder names a real
        // directory of a case-sensitive file system.
        const std::string base = clsDir::RemoveDirSep(folder);
        library = base + "/" + clsTess::kLibraryName;
        if (const std::string actual = FindFileAnyCase(base, clsTess::kLibraryName); !actual.empty()) {
            library = actual;
            found = true;
            // This load is never freed: the tag functions rely on the library for the whole run.
            clsAPI::ApiLoadLibrary(library);
            if (host) host->AttachTagLibrary(library);
        }
    }
    if (!found) {
        StartupFailed = true;
        Ui().MessageBox(MissingTagLibraryText(library, HostFolderSetting(folder)), kProgramTitle,
                        MsgButtons::OK, MsgIcon::None);
        Ui().RequestClose();
    }
    return found;
}

void AddFileToBackupLog(const std::string& path) {
    std::string list;
    // The path is written as it is: a lower-cased one would name a file that does not
    // exist on a case-sensitive file system. Lines are still compared without regard to
    // case, so a line written lower-cased by an earlier version counts as this path.
    std::string wanted;
    Step(kBackupLogStep, [&] { list = HostFolderOr(kDefaultHostFolder) + "/vbbackup.txt"; });
    Step(kBackupLogStep, [&] { wanted = LowerAscii(path); });
    if (list.empty()) return;

    std::error_code ec;
    if (!fs::exists(list, ec)) {
        Step(kBackupLogStep, [&] { WriteAll(list, "wb", path + "\r\n"); });
        return;
    }

    bool listed = false;
    bool endsWithLineBreak = true;
    const bool read = Step(kBackupLogStep, [&] {
        std::ifstream in(list, std::ios::binary);
        if (!in) throw FileOpenError(EACCES);
        std::string line;
        while (!listed && std::getline(in, line)) {
            endsWithLineBreak = !in.eof();
            listed = LowerAscii(line).find(wanted) != std::string::npos;
        }
        if (in.bad()) throw VbError(kErrDeviceIO);
    });
    if (!read || listed) return;
    // A last line without its line break would otherwise run into the new one.
    Step(kBackupLogStep, [&] { WriteAll(list, "ab", (endsWithLineBreak ? "" : "\r\n") + path + "\r\n"); });
}

} // namespace velmora
