#include "host/clstess.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/pvlink_library.h"
#include "runtime/errors.h"
#include "support/clsapi.h"
#include "support/clsdir.h"
#include "support/logs.h"

namespace velmora {

namespace {

constexpr const char* kClass = "clsTess";

class HostLibraryFactory final : public TagLibraryFactory {
  public:
    std::unique_ptr<TagLibrary> Make(const std::string& path) override {
        return std::make_unique<PvLink>(path);
    }
};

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

template <> TagLibraryFactory& Seam<TagLibraryFactory>::Default() {
    static HostLibraryFactory factory;
    return factory;
}

clsTess::clsTess() {
    ClassStep(kClass, "Initialize", [&] { GetTessDirs(); });
}

clsTess::~clsTess() {
    ClassStep(kClass, "Terminate", [&] { UnloadTess(); });
    ClassStep(kClass, "Terminate", [&] {
        installed_.reset();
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
        if (handle_ == 0) {
            // Missing is "File not found" here as for every call that needs the library.
            std::error_code ec;
            throw VbError(std::filesystem::exists(library, ec) ? kErrDllNotFound : kErrFileNotFound);
        }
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
    std::unique_ptr<TagLibrary> library = Seam<TagLibraryFactory>::Get().Make(path);
    if (!library) return;
    library_ = std::move(library);
    installed_.emplace(Seam<TagLibrary>::Install(library_.get()));
}

} // namespace velmora
