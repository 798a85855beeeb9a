// Helpers shared by the support tests: a scratch folder and environment variables that
// are restored when the test ends, so nothing touches the user's real folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// mkdtemp replaces XXXXXX to make a unique folder under the system temp folder. The destructor
// removes the folder and everything in it, ignoring errors. Copying is disabled, so only one
// object removes it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-support-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // Joins with "/" as plain text, with no normalising, so a name such as "cfg/" keeps its
    // trailing slash.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class ScopedEnv {
  public:
    // An empty value unsets the variable. The old value is saved and put back on destruction, or
    // the variable is unset if it had none. Only the name pointer is kept, so the name must
    // outlive the object.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty string, because the failed stream gives an empty range.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream truncates the file, and any write failure is ignored.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

} // namespace velmora::test
