// The host's table code itself: what the library and the tool build on.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>

#include "tag_table.h"

namespace {

using hostsim::Kind;
using hostsim::TagTable;

class TempFolder {
  public:
    TempFolder() {
        char dir[] = "/tmp/velmora-table-XXXXXX";
        if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
        path = dir;
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// A reader of one mapping never sees half a name while a writer of another mapping of the
// same file keeps renaming the tag between a long and a short name.
TEST(TagTable, ReadersNeverSeeATornName) {
    TempFolder folder;
    std::string error;
    auto writer = TagTable::Open(folder.path, error);
    auto reader = TagTable::Open(folder.path, error);
    ASSERT_TRUE(writer && reader) << error;

    const std::string longName(30, 'L'), shortName = "ss";
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        for (int i = 0; i < 20000; ++i)
            writer->SetName(Kind::Output, 7, i % 2 ? shortName : longName);
        done = true;
    });
    long reads = 0, bad = 0;
    while (!done) {
        const std::string name = reader->Name(Kind::Output, 7);
        if (!name.empty() && name != longName && name != shortName) ++bad;
        ++reads;
    }
    renamer.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(reader->Name(Kind::Output, 7), shortName);
}

// Two processes (here two mappings) that find no table both create one; both end up on the
// same file, so neither loses the other's writes.
TEST(TagTable, ConcurrentCreationEndsOnOneFile) {
    TempFolder folder;
    std::unique_ptr<TagTable> a, b;
    std::string errorA, errorB;
    std::thread other([&] { b = TagTable::Open(folder.path, errorB); });
    a = TagTable::Open(folder.path, errorA);
    other.join();
    ASSERT_TRUE(a && b) << errorA << errorB;
    a->SetValue(Kind::Input, 0, 4.5f);
    b->SetAutoloaderRunning(false);
    EXPECT_EQ(b->Value(Kind::Input, 0), 4.5f);
    EXPECT_FALSE(a->AutoloaderRunning());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "tesstags.dat") << "a temporary file was left behind";
    }
    EXPECT_EQ(files, 1u);
}

} // namespace
