// A host installation in a scratch folder: win.ini in a private settings folder, a host
// folder, a private registry of running programs and a program folder for the logs.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/paths.h"
#include "support/logs.h"
#include "tests/fakes/program_state.h"
#include "tests/support/scratch.h"

namespace velmora::test {

// Polls until `done` holds; false when it does not within the time limit.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HostSite : public ::testing::Test {
  protected:
    HostSite() {
        std::filesystem::create_directories(host);
        std::filesystem::create_directories(program);
        SetProgramFolder(program);
        SetProgramPaths();
    }

    // win.ini holding [tesshost] with the given lines ("directory=...").
    void WriteWinIni(const std::string& lines) {
        WriteFile(root_ / "config/win.ini", "[tesshost]\n" + lines);
    }
    void WriteWinIniForHost() { WriteWinIni("directory=" + host + "\n"); }

    // The simulated host's tag library, copied so that this test's load is its own.
    void InstallLibrary(const std::string& name = "pvlink.so") {
        std::filesystem::copy_file(VELMORA_BUILD_DIR "/hostsim/pvlink.so", host + "/" + name);
    }

    // A companion program that leaves a marker file in the host folder when started,
    // holding the arguments it was given (written whole, then moved into place).
    void InstallCompanion(const std::string& name) {
        const std::string file = host + "/" + name;
        const std::string marker = Marker(name);
        WriteFile(file, "#!/bin/sh\necho \"$*\" > '" + marker + ".tmp' && mv '" + marker + ".tmp' '" +
                            marker + "'\n");
        chmod(file.c_str(), 0755);
    }
    std::string Marker(const std::string& name) const { return host + "/" + name + ".started"; }
    bool Started(const std::string& name) const {
        return WaitUntil([&] { return std::filesystem::exists(Marker(name)); });
    }
    // The arguments a started companion was given, as one line.
    std::string StartArguments(const std::string& name) const { return ReadFile(Marker(name)); }

    std::string ClassLog() const { return ReadFile(clsLog().ErrFile()); }

    ProgramStateReset state_; // first made, last gone
    ScratchDir root_;
    ScopedEnv config_{"XDG_CONFIG_HOME",
                      (std::filesystem::create_directories(root_ / "config"), root_ / "config")};
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", root_.path()};
    const std::string host = root_ / "Tess Host";
    const std::string program = root_ / "program";
};

} // namespace velmora::test
