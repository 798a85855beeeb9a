/*
 * Holds what the targets share: one scratch program folder per process, whole-file writing and
 * reading, and the table that names each target. ScratchProgramFolder makes the folder on its
 * first call, points the program's paths into it on every call, and the folder is removed when
 * statics are destroyed at exit.
 */
#include "fuzz/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/paths.h"
#include "fuzz/targets.h"

namespace velmora::fuzz {

namespace {
struct Scratch {
    std::string path;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora_fuzz_XXXXXX";
        // mkdtemp replaces the six X's in place, so path is copied from the pattern only after the
        // call has succeeded.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        std::filesystem::create_directory(path + "/Velmora");
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code form is used so that removal at exit never throws out of a destructor.
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

const std::string& ScratchProgramFolder() {
    // A function-local static makes the folder only once per process, even when many targets call
    // this.
    static Scratch scratch;
    SetProgramFolder(scratch.path);
    SetProgramPaths();
    return scratch.path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked only after writing, so a file that could not be opened and a write
    // that failed both throw here.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, the iterator range is then empty, and the result is
    // "".
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"numbers", &Numbers},          {"time_text", &TimeText}, {"config_loader", &ConfigLoader},
        {"store_reader", &StoreReader}, {"tag_table", &TagTable}, {"extract_ascii", &ExtractAscii},
        {"report_date", &ReportDate},
    };
    return targets;
}

} // namespace velmora::fuzz
