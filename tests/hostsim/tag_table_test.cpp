// The host's table code itself: what the library and the tool build on.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

#include "bus_trap.h"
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

// A table whose file another process cuts short answers every access with a failure and
// calls itself damaged, instead of the process dying of SIGBUS; a mapping of a file that
// was only overwritten in place keeps working but is no longer intact.
TEST(TagTable, AccessesToACutFileFailInsteadOfEndingTheProcess) {
    TempFolder folder;
    std::string error;
    auto table = TagTable::Open(folder.path, error);
    ASSERT_TRUE(table) << error;
    ASSERT_TRUE(table->SetValue(Kind::Output, 2047, 5.5f)); // the file's last page
    ASSERT_TRUE(table->SetName(Kind::Input, 0, "First"));
    ASSERT_TRUE(table->Intact());

    ASSERT_EQ(::truncate(TagTable::PathIn(folder.path).c_str(), 4096), 0); // the header's page stays
    EXPECT_EQ(table->Name(Kind::Input, 0), "First");                       // still backed
    EXPECT_FALSE(table->Damaged());
    EXPECT_EQ(table->Value(Kind::Output, 2047), 0.0f); // its page is gone
    EXPECT_TRUE(table->Damaged());
    // From now on nothing is read or written, even where the file still is.
    EXPECT_EQ(table->Name(Kind::Input, 0), "");
    EXPECT_FALSE(table->SetValue(Kind::Input, 0, 1.0f));
    EXPECT_FALSE(table->HasName(Kind::Input, 0));
    EXPECT_FALSE(table->SetName(Kind::Input, 0, "x"));
    EXPECT_FALSE(table->SetAutoloaderRunning(true));
    EXPECT_FALSE(table->AutoloaderRunning());
    EXPECT_FALSE(table->Intact());

    // Cut to nothing: even the header is gone; Intact notices without an access failing.
    auto again = TagTable::Open(folder.path, error);
    EXPECT_FALSE(again); // not a table any more
    ASSERT_TRUE(TagTable::Recreate(folder.path, error)) << error;
    again = TagTable::Open(folder.path, error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(::truncate(TagTable::PathIn(folder.path).c_str(), 0), 0);
    EXPECT_FALSE(again->Intact());
    EXPECT_TRUE(again->Damaged());
}

// The process's SIGBUS handler, counting what reaches it; installed for the test's length.
class OwnHandler {
  public:
    OwnHandler() {
        caught = 0;
        own_.sa_handler = [](int) { ++caught; };
        sigemptyset(&own_.sa_mask);
        installed_ = ::sigaction(SIGBUS, &own_, &before_) == 0;
    }
    ~OwnHandler() { ::sigaction(SIGBUS, &before_, nullptr); }
    bool Installed() const { return installed_; }
    // Whether it is the process's installed handler right now.
    bool Current() const {
        struct sigaction now {};
        return ::sigaction(SIGBUS, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
               now.sa_handler == own_.sa_handler;
    }
    static inline std::atomic<int> caught{0};

  private:
    struct sigaction own_ {
    }, before_{};
    bool installed_ = false;
};

std::unique_ptr<TagTable> CutTable(const std::string& folder) {
    std::string error;
    auto table = TagTable::Open(folder, error);
    if (table && ::truncate(TagTable::PathIn(folder).c_str(), 0) != 0) table.reset();
    return table;
}

// An open table keeps the trap's handler in place; a SIGBUS that is not a table access
// still reaches the process's own handler meanwhile, and the process's handler is back
// once the last table is closed.
TEST(TagTable, TrapKeepsTheProcessHandler) {
    OwnHandler own;
    ASSERT_TRUE(own.Installed());
    TempFolder folder, other;
    auto table = CutTable(folder.path);
    ASSERT_TRUE(table);
    EXPECT_FALSE(own.Current());
    EXPECT_EQ(table->Value(Kind::Input, 3), 0.0f); // trapped, not handed on
    EXPECT_TRUE(table->Damaged());
    EXPECT_EQ(OwnHandler::caught, 0);
    ::raise(SIGBUS); // somebody else's
    EXPECT_EQ(OwnHandler::caught, 1);

    std::string error;
    auto second = TagTable::Open(other.path, error);
    ASSERT_TRUE(second) << error;
    table.reset(); // the other table still needs the trap
    EXPECT_FALSE(own.Current());
    ASSERT_EQ(::truncate(TagTable::PathIn(other.path).c_str(), 0), 0);
    EXPECT_FALSE(second->SetValue(Kind::Output, 0, 1.0f));

    second.reset();
    EXPECT_TRUE(own.Current());
    ::raise(SIGBUS);
    EXPECT_EQ(OwnHandler::caught, 2);
}

// A handler installed after the trap's, which hands on to it, is not overwritten when the
// table closes; once it puts the trap's handler back itself, accesses are trapped again
// and the process's handler comes back with the last table.
TEST(TagTable, TrapLeavesANewerHandlerInPlace) {
    OwnHandler own;
    ASSERT_TRUE(own.Installed());
    TempFolder folder;
    auto table = CutTable(folder.path);
    ASSERT_TRUE(table);

    static struct sigaction trap {};
    static std::atomic<int> seen;
    seen = 0;
    struct sigaction newer {};
    newer.sa_sigaction = [](int signal, siginfo_t* info, void* context) {
        ++seen;
        trap.sa_sigaction(signal, info, context);
    };
    newer.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&newer.sa_mask);
    ASSERT_EQ(::sigaction(SIGBUS, &newer, &trap), 0);
    ASSERT_TRUE(trap.sa_flags & SA_SIGINFO);

    EXPECT_EQ(table->Value(Kind::Input, 0), 0.0f); // through the newer handler into the trap
    EXPECT_EQ(seen, 1);
    table.reset();
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &now), 0);
    EXPECT_EQ(now.sa_sigaction, newer.sa_sigaction) << "the newer handler was overwritten";
    ::raise(SIGBUS); // newer -> the trap's -> the process's
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(OwnHandler::caught, 1);

    ASSERT_EQ(::sigaction(SIGBUS, &trap, nullptr), 0); // the newer one goes away
    std::string error;
    ASSERT_TRUE(TagTable::Recreate(folder.path, error)) << error;
    table = CutTable(folder.path);
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->SetAutoloaderRunning(true)); // trapped: the process lives on
    EXPECT_TRUE(table->Damaged());
    table.reset();
    EXPECT_TRUE(own.Current());
}

} // namespace
