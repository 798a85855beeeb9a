// A throw-away host installation for one test: a host folder holding a copy of the built
// pvlink.so, an optional separate store folder, and a win.ini of its own in a private
// XDG_CONFIG_HOME, so the developer's own profile is never read. Each site's library is a
// fresh copy, so no test sees another's table, whatever the order.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/pvlink_library.h"

extern char** environ;

namespace velmora::test {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

class HostSite {
  public:
    explicit HostSite(bool separateStore = false) {
        char dir[] = "/tmp/velmora-host-XXXXXX";
        if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
        root = dir;
        host = root + "/host";
        store = separateStore ? root + "/store" : host;
        config = root + "/config";
        for (const auto& d : {host, store, config})
            std::filesystem::create_directories(d);
        std::filesystem::copy_file(VELMORA_BUILD_DIR "/hostsim/pvlink.so", host + "/pvlink.so");
        WriteIni("[tesshost]\ndirectory=" + host + "\n" +
                 (separateStore ? "storedirectory=" + store + "\n" : std::string()));
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~HostSite() {
        if (oldConfig_)
            ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(root);
    }
    HostSite(const HostSite&) = delete;
    HostSite& operator=(const HostSite&) = delete;

    void WriteIni(const std::string& text) const { std::ofstream(config + "/win.ini") << text; }
    std::string Library() const { return PvLink::LibraryPath(host); }
    std::string TablePath() const { return store + "/tesstags.dat"; }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the built tessctl with the site's profile; waits for it to end.
    ToolRun Tessctl(const std::vector<std::string>& args) const { return Tool("tessctl", args); }

    // Runs a built host program (tessctl, harvex ...) with the site's profile; waits for it
    // to end.
    ToolRun Tool(const std::string& name, const std::vector<std::string>& args) const {
        return Run(VELMORA_BUILD_DIR "/hostsim/" + name, args);
    }

    // Runs a program with the site's profile; waits for it to end.
    ToolRun Run(const std::string& tool, const std::vector<std::string>& args) const {
        const std::string outPath = root + "/tool.out", errPath = root + "/tool.err";
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ToolRun run;
        int wstatus = 0;
        if (spawned == 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
            run.status = WEXITSTATUS(wstatus);
        run.out = Contents(outPath);
        run.err = Contents(errPath);
        return run;
    }

    std::string root, host, store, config;

  private:
    std::optional<std::string> oldConfig_;
};

} // namespace velmora::test
