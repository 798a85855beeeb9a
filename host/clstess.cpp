#include "host/clstess.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/errors.h"
#include "host/pvlink_library.h"
#include "support/clsapi.h"
#include "support/clsdir.h"
#include "support/logs.h"

namespace velmora {

namespace {

constexpr const char* kClass = "clsTess";

TagLibraryFactory& Factory() {
    static TagLibraryFactory factory;
    return factory;
}

std::unique_ptr<TagLibrary> MakeTagLibrary(const std::string& path) {
    if (const TagLibraryFactory& factory = Factory()) return factory(path);
    return std::make_unique<PvLink>(path);
}

TagLibrary* CurrentTagLibrary() {
    try {
        return &Tags();
    } catch (...) {
        return nullptr;
    }
}

// Starts a program of the host folder minimised, without waiting for it: the host's
// programs work in the background and take "-minimized" for that. A program that is
// missing or cannot be run raises the error its start would give.
void StartProgram(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw VbError(kErrFileNotFound);
    if (!QProcess::startDetached(QString::fromStdString(file), {QStringLiteral("-minimized")}))
        throw VbError(kErrInvalidCall);
}

} // namespace

void SetTagLibraryFactory(TagLibraryFactory factory) {
    Factory() = std::move(factory);
}

clsTess::clsTess() {
    ClassStep(kClass, "Initialize", [&] { GetTessDirs(); });
}

clsTess::~clsTess() {
    ClassStep(kClass, "Terminate", [&] { UnloadTess(); });
    ClassStep(kClass, "Terminate", [&] {
        if (library_ && CurrentTagLibrary() == library_.get()) SetTagLibrary(previousLibrary_);
        library_.reset();
    });
}

void clsTess::GetTessDirs() {
    ClassStep(kClass, "GetTessDirs",
              [&] { tessDir_ = clsDir::RemoveDirSep(clsAPI::GetIni("tesshost", "directory", "win.ini")); });
    ClassStep(kClass, "GetTessDirs", [&] {
        const std::string store =
            clsDir::RemoveDirSep(clsAPI::GetIni("tesshost", "storedirectory", "win.ini"));
        tessStoreDir_ = store.empty() ? tessDir_ : store;
    });
}

bool clsTess::LoadTess() {
    const bool loaded = ClassStep(kClass, "LoadTess", [&] {
        if (tessDir_.empty() || tessStoreDir_.empty()) throw VbError(kErrPathNotFound);

        const std::string library = TessDir() + "/" + kLibraryName;
        handle_ = clsAPI::ApiLoadLibrary(library);
        if (handle_ == 0) throw VbError(kErrDllNotFound);
        AttachTagLibrary(library);

        if (!clsAPI::AppRun(kMonitorClass, "")) StartProgram(TessFile(kMonitorName));
        StartProgram(TessFile(kCollectorName));
        UpdateTessData();
    });
    // The library stays loaded: the tag functions go on working through it, only this
    // object no longer frees it at the end.
    if (!loaded) handle_ = 0;
    return loaded;
}

void clsTess::UnloadTess() {
    ClassStep(kClass, "UnloadTess", [&] {
        if (handle_ == 0) return;
        clsAPI::ApiFreeLibrary(handle_);
        handle_ = 0;
    });
}

std::string clsTess::TessFile(const std::string& name) const {
    return TessDir() + "/" + name;
}

void clsTess::UpdateTessData() {
    ClassStep(kClass, "UpdateTessData", [] { Tags().ReadInputModule(); });
}

void clsTess::AttachTagLibrary(const std::string& path) {
    if (library_) return;
    std::unique_ptr<TagLibrary> library = MakeTagLibrary(path);
    if (!library) return;
    previousLibrary_ = CurrentTagLibrary();
    library_ = std::move(library);
    SetTagLibrary(library_.get());
}

} // namespace velmora
