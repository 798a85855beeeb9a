// Every input kept for a fuzz target - its seed corpus and the inputs that once found a
// fault - runs through the target again, in every build, clang or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "tests/fakes/program_state.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

// Only regular files are listed, sorted, so inputs replay in a fixed order. A folder that does not
// exist gives an empty list.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, KeptInputsHoldEveryProperty) {
    test::ProgramStateReset state;
    const Target& target = GetParam();
    const fs::path root = fs::path(VELMORA_SOURCE_DIR) / "fuzz";
    const auto seeds = FilesIn(root / "corpus" / target.name);
    // Seeds are required. The regression folder may not exist, which simply adds nothing.
    ASSERT_FALSE(seeds.empty()) << "no seed inputs for " << target.name;
    auto kept = seeds;
    for (const auto& f : FilesIn(root / "regression" / target.name))
        kept.push_back(f);
    for (const auto& file : kept) {
        // The whole file is read as raw bytes.
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // A Violation is caught per file, so later inputs still run and each failing file is
        // named. A run passes only when the target returns 0.
        try {
            EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << file;
        } catch (const Violation& v) {
            ADD_FAILURE() << file << ": " << v.what();
        }
    }
}

// Each instance is named after its target.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& p) { return std::string(p.param.name); });

} // namespace
} // namespace velmora::fuzz
