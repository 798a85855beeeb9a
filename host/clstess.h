// The host object: the host's folders from the user's win.ini, its tag library and its
// companion programs. One instance lives from the start of the main window's load to
// the end of the program. Its failures go to the class error log and never reach the
// user; whether the program may run without the host is decided by LoadTagLibrary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/taglib.h"

namespace velmora {

// Makes the tag library object over the library file at `path`. The default is the
// host's own library (PvLink); tests put a fake behind it.
class TagLibraryFactory {
  public:
    virtual ~TagLibraryFactory() = default;
    virtual std::unique_ptr<TagLibrary> Make(const std::string& path) = 0;
};
template <> TagLibraryFactory& Seam<TagLibraryFactory>::Default();

class clsTess {
  public:
    static constexpr const char* kLibraryName = "pvlink.so";
    static constexpr const char* kMonitorName = "pvwatch";
    static constexpr const char* kCollectorName = "harvex";
    // The registration name of a running tag monitor.
    static constexpr const char* kMonitorClass = "PvwatchWClass";

    clsTess();  // reads the folders
    ~clsTess(); // UnloadTess, then the tag library object is uninstalled and destroyed
    clsTess(const clsTess&) = delete;
    clsTess& operator=(const clsTess&) = delete;

    // The host folder ([tesshost] directory) without trailing separators.
    const std::string& TessDir() const { return tessDir_; }
    // [tesshost] storedirectory without trailing separators; TessDir() when not given.
    const std::string& TessStoreDir() const { return tessStoreDir_; }

    // Loads the tag library (keeping its handle), starts the tag monitor unless one is
    // running, starts the data collector and refreshes the host's input data. On any
    // failure the handle is forgotten (the library stays loaded), the failure is logged
    // and the result is false.
    bool LoadTess();
    // Frees the library loaded by LoadTess, if its handle is held.
    void UnloadTess();
    // TessDir() + "/" + name. The name is used as given: file names are case-sensitive here.
    std::string TessFile(const std::string& name) const;
    // Asks the host to refresh its input data; a failure is logged and ignored.
    void UpdateTessData();

    // Makes the library at `path` the program's tag library (Tags()) unless this object
    // has already installed one. Used by LoadTess and by the start-up check.
    void AttachTagLibrary(const std::string& path);

    // The handle kept by LoadTess; 0 before, after a failure and after UnloadTess.
    int32_t LibraryHandle() const { return handle_; }
    // The tag library object this host object installed, nullptr when none.
    TagLibrary* InstalledTagLibrary() const { return library_.get(); }

  private:
    void GetTessDirs();

    std::string tessDir_;
    std::string tessStoreDir_;
    int32_t handle_ = 0;
    std::unique_ptr<TagLibrary> library_;
    std::optional<Seam<TagLibrary>::Guard> installed_; // puts back what Tags() was before ours
};

} // namespace velmora
