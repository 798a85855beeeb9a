/*
 * Wraps the host's tag library as a TagLibrary. The constructor opens the file with dlopen and
 * resolves every entry point once. Each call passes its pointer through Need, which returns it or
 * throws the error that matches why it is missing. The handle is closed when the object is
 * destroyed.
 */
#include "host/pvlink_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "runtime/errors.h"

namespace velmora {

namespace {

template <class Fn> void Resolve(void* handle, const char* name, Fn& fn) {
    // Without a handle every pointer stays nullptr, and dlsym is never called.
    fn = handle ? reinterpret_cast<Fn>(::dlsym(handle, name)) : nullptr;
}

} // namespace

std::string PvLink::LibraryPath(const std::string& hostFolder) {
    std::string folder = hostFolder;
    // Example: "/opt/tess//" gives "/opt/tess/pvlink.so", and "/" gives "/pvlink.so".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + kFileName;
}

PvLink::PvLink(std::string path) : path_(std::move(path)) {
    // RTLD_NOW resolves the library's symbols at load, so a library that cannot be fully linked
    // fails here rather than in the middle of a call.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Set only when the load failed and no file exists at the path; this is what separates error
    // 53 from error 48.
    fileMissing_ = !handle_ && ::access(path_.c_str(), F_OK) != 0;
    Resolve(handle_, "GetTagReading", getTagReading_);
    Resolve(handle_, "GetTagReadingStatus", getTagReadingStatus_);
    Resolve(handle_, "SetTagReading", setTagReading_);
    Resolve(handle_, "SetTagOutputValue", setTagOutputValue_);
    Resolve(handle_, "ReadInputModule", readInputModule_);
    Resolve(handle_, "IsAutoloaderRunning", isAutoloaderRunning_);
    Resolve(handle_, "DisplayTagNumberDlg", displayTagNumberDlg_);
    Resolve(handle_, "GetTagName", getTagName_);
}

PvLink::~PvLink() {
    if (handle_) ::dlclose(handle_);
}

template <class Fn> Fn PvLink::Need(Fn fn) const {
    if (fn) return fn;
    if (!handle_) {
        if (fileMissing_) throw VbError(kErrFileNotFound, "File not found: " + path_);
        throw VbError(kErrDllNotFound);
    }
    throw VbError(kErrDllEntryNotFound);
}

float PvLink::GetTagReading(int32_t inputIndex) {
    return Need(getTagReading_)(inputIndex);
}

bool PvLink::TryGetTagReading(int32_t inputIndex, float& value) {
    // Without the status function every read counts as a reading, and the read throws only when
    // GetTagReading is missing too.
    if (!getTagReadingStatus_) {
        value = GetTagReading(inputIndex);
        return true;
    }
    value = 0;
    float read = 0;
    // A nonzero status means no reading, and value is left at 0.
    if (getTagReadingStatus_(inputIndex, &read) != 0) return false;
    value = read;
    return true;
}

int32_t PvLink::SetTagReading(int32_t inputIndex, float value) {
    return Need(setTagReading_)(inputIndex, value);
}

int32_t PvLink::SetTagOutputValue(int32_t outputIndex, float value, int32_t reserved1, int32_t reserved2) {
    return Need(setTagOutputValue_)(outputIndex, value, reserved1, reserved2);
}

int32_t PvLink::ReadInputModule() {
    return Need(readInputModule_)();
}

int32_t PvLink::IsAutoloaderRunning() {
    return Need(isAutoloaderRunning_)();
}

int32_t PvLink::DisplayTagNumberDlg(intptr_t ownerWindow, int32_t kind, int32_t currentNumber,
                                    const char* title) {
    return Need(displayTagNumberDlg_)(ownerWindow, kind, currentNumber, title);
}

int32_t PvLink::GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) {
    const auto fn = Need(getTagName_);
    // Checked after Need, so a missing library or function is reported before a bad buffer.
    if (!buffer || bufferSize <= 0) throw VbError(kErrInvalidCall);
    return fn(kind, index, buffer, bufferSize);
}

} // namespace velmora
