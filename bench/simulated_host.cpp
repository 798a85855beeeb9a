#include "bench/simulated_host.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora::bench {

SimulatedHost* SimulatedHost::Get(std::string& error) {
    static std::unique_ptr<SimulatedHost> host;
    static std::string failure;
    if (host || !failure.empty()) {
        error = failure;
        return host.get();
    }
    std::unique_ptr<SimulatedHost> made(new SimulatedHost);
    char dir[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        error = failure = "cannot make a temporary folder";
        return nullptr;
    }
    made->root_ = dir;
    const std::string hostFolder = made->root_ + "/host", config = made->root_ + "/config";
    std::error_code ec;
    std::filesystem::create_directories(hostFolder, ec);
    std::filesystem::create_directories(config, ec);
    std::filesystem::copy_file(VELMORA_BUILD_DIR "/hostsim/pvlink.so", PvLink::LibraryPath(hostFolder), ec);
    if (ec) {
        error = failure = "cannot copy " VELMORA_BUILD_DIR "/hostsim/pvlink.so: " + ec.message();
        return nullptr;
    }
    // Read by the library when it maps its table, at its first call.
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    made->library_ = std::make_unique<PvLink>(PvLink::LibraryPath(hostFolder));
    if (!made->library_->Loaded() || made->library_->ReadInputModule() != 0) {
        error = failure = "the host library at " + made->library_->Path() + " does not serve a table";
        return nullptr;
    }
    host = std::move(made);
    return host.get();
}

SimulatedHost::~SimulatedHost() {
    library_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

UseHostTags::UseHostTags(PvLink& library) {
    SetTagLibrary(&library);
}

UseHostTags::~UseHostTags() {
    SetTagLibrary(nullptr);
}

} // namespace velmora::bench
