// The real pvlink.so in a running program while the host's table file is cut short,
// overwritten, replaced and reset under it: the calls fail while there is no usable table,
// the program never dies, and the table put in place by tessctl reset is used from then on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "host/pvlink_library.h"
#include "tests/hostsim/companions_probe.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

constexpr size_t kTableSize = 393344;

std::string NameOf(PvLink& lib, int32_t kind, int32_t index, int32_t* result = nullptr) {
    char buffer[30];
    const int32_t r = lib.GetTagName(kind, index, buffer, sizeof buffer);
    if (result) *result = r;
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// Every call the program makes reports the failure: GetTagReading has no failure value
// and gives 0, the reading with its status says there is none.
bool AllCallsFail(PvLink& lib) {
    int32_t nameResult = 0;
    NameOf(lib, 0, 2, &nameResult);
    float value = 1.0f;
    return !lib.TryGetTagReading(2, value) && value == 0.0f && lib.GetTagReading(2) == 0.0f &&
           lib.SetTagReading(5, 1.0f) != 0 &&
           lib.SetTagOutputValue(5, 1.0f, 0, 0) != 0 && lib.IsAutoloaderRunning() == 0 && nameResult != 0;
}

// A second caller in the same process that keeps reading and writing all along, as the
// program's scan cycle does; it is the one most likely to touch the file just as it shrinks.
class RunningReader {
  public:
    explicit RunningReader(PvLink& lib)
        : thread_([this, &lib] {
              while (!stop_) {
                  lib.GetTagReading(2);
                  lib.SetTagOutputValue(100, 1.0f, 0, 0);
                  ++calls_;
              }
          }) {}
    ~RunningReader() {
        stop_ = true;
        thread_.join();
    }
    long Calls() const { return calls_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<long> calls_{0};
    std::thread thread_;
};

struct Damage {
    const char* what;
    std::function<void(const HostSite&)> apply;
};

TEST(PvLinkDamage, CallsFailWhileTheTableIsDamagedAndTheResetTableIsUsed) {
    const std::vector<Damage> damages = {
        {"cut to nothing", [](const HostSite& s) { ASSERT_EQ(::truncate(s.TablePath().c_str(), 0), 0); }},
        // The header's page stays, so only the tags past the cut fault.
        {"cut to its first page",
         [](const HostSite& s) { ASSERT_EQ(::truncate(s.TablePath().c_str(), 4096), 0); }},
        {"overwritten in place",
         [](const HostSite& s) {
             std::ofstream(s.TablePath(), std::ios::binary) << std::string(kTableSize, 'x');
         }},
        {"replaced by another file",
         [](const HostSite& s) {
             std::ofstream(s.root + "/other", std::ios::binary) << "not a table";
             std::filesystem::rename(s.root + "/other", s.TablePath());
         }},
        {"removed with its folder", [](const HostSite& s) { std::filesystem::remove_all(s.store); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        HostSite site(true);
        ASSERT_EQ(site.Tessctl({"set", "3", "7.5"}).status, 0);
        ASSERT_EQ(site.Tessctl({"name", "3", "Gas"}).status, 0);
        PvLink lib(site.Library());
        ASSERT_EQ(lib.GetTagReading(2), 7.5f);
        const RunningReader reader(lib);

        damage.apply(site);
        EXPECT_TRUE(WaitUntil([&] { return AllCallsFail(lib); }, std::chrono::seconds(10)));
        EXPECT_NE(lib.ReadInputModule(), 0);

        std::filesystem::create_directories(site.store);
        ASSERT_EQ(site.Tessctl({"reset"}).status, 0);
        ASSERT_EQ(site.Tessctl({"set", "3", "9.25"}).status, 0);
        ASSERT_EQ(site.Tessctl({"name", "3", "Gas again"}).status, 0);
        // Taken up by itself within a second, without the program asking for it.
        EXPECT_TRUE(WaitUntil([&] { return lib.GetTagReading(2) == 9.25f; }, std::chrono::seconds(10)));
        float value = 0;
        EXPECT_TRUE(lib.TryGetTagReading(2, value));
        EXPECT_EQ(value, 9.25f);
        EXPECT_EQ(NameOf(lib, 0, 2), "Gas again");
        EXPECT_EQ(lib.ReadInputModule(), 0);
        EXPECT_EQ(lib.SetTagReading(5, 2.5f), 0);
        EXPECT_EQ(site.Tessctl({"get", "6"}).out, "2.5\n");
        EXPECT_GT(reader.Calls(), 0);
    }
}

// A reset is taken up at once when the program refreshes its inputs.
TEST(PvLinkDamage, ReadInputModuleTakesUpAResetTableAtOnce) {
    HostSite site;
    PvLink lib(site.Library());
    ASSERT_EQ(lib.SetTagReading(0, 1.0f), 0);
    ASSERT_EQ(site.Tessctl({"reset"}).status, 0);
    ASSERT_EQ(site.Tessctl({"set", "1", "4"}).status, 0);
    EXPECT_EQ(lib.ReadInputModule(), 0);
    EXPECT_EQ(lib.GetTagReading(0), 4.0f);
}

// The file is cut and written back whole over and over while the program reads and
// writes: some accesses land on a page that has just gone. Each either does its work or
// fails, and the program lives on to see the table whole again.
TEST(PvLinkDamage, SurvivesTheFileShrinkingBetweenCheckAndAccess) {
    HostSite site;
    ASSERT_EQ(site.Tessctl({"set", "1024", "6.5"}).status, 0); // on the file's middle page
    const std::string image = HostSite::Contents(site.TablePath());
    ASSERT_EQ(image.size(), kTableSize);
    PvLink lib(site.Library());
    ASSERT_EQ(lib.GetTagReading(1023), 6.5f);

    std::atomic<bool> stop{false};
    std::thread cutter([&] {
        const int fd = ::open(site.TablePath().c_str(), O_RDWR | O_CLOEXEC);
        while (fd >= 0 && !stop) {
            if (::ftruncate(fd, 0) != 0) break;
            std::this_thread::yield();
            if (::pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd >= 0) ::close(fd);
    });
    long good = 0, failed = 0, goodAfterFailure = 0;
    WaitUntil(
        [&] {
            const float reading = lib.GetTagReading(1023);
            const bool ok = reading == 6.5f && lib.SetTagOutputValue(7, 1.0f, 0, 0) == 0;
            if (ok) {
                ++good;
                goodAfterFailure += failed > 0;
            } else {
                ++failed;
            }
            return goodAfterFailure > 0 && failed > 10;
        },
        std::chrono::seconds(20));
    stop = true;
    cutter.join();
    EXPECT_GT(failed, 10);
    EXPECT_GT(goodAfterFailure, 0);
    EXPECT_TRUE(WaitUntil([&] { return lib.GetTagReading(1023) == 6.5f && lib.IsAutoloaderRunning() == 1; }));
}

std::atomic<int> gOwnCaught{0};

// Two hosts' copies of the library in one process, each with its own trap, the second's
// handing on to the first's: unloading the first (load order) must neither take the
// second's trap away nor leave it handing on into unloaded code. Returns what went wrong,
// empty when nothing did.
std::string TwoCopiesUnloadedInLoadOrder() {
    struct sigaction own {};
    own.sa_handler = [](int) { ++gOwnCaught; };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGBUS, &own, nullptr);

    HostSite first, second;
    auto a = std::make_unique<PvLink>(first.Library());
    auto b = std::make_unique<PvLink>(second.Library());
    if (a->SetTagReading(0, 1.5f) != 0 || b->SetTagReading(0, 2.5f) != 0) return "no table";
    a.reset();
    ::raise(SIGBUS); // through the second copy's handler and the first's to the process's
    if (gOwnCaught != 1) return "a signal not ours was lost";
    if (::truncate(second.TablePath().c_str(), 0) != 0) return "cannot cut";
    if (b->GetTagReading(0) != 0.0f || b->SetTagReading(0, 1.0f) == 0) return "the cut table still answers";
    b.reset();
    ::raise(SIGBUS);
    if (gOwnCaught != 2) return "a signal not ours was lost after both were unloaded";
    return {};
}

// Run in a process of its own: the first copy's code stays loaded there for good.
TEST(PvLinkDamage, TwoCopiesUnloadedInLoadOrderKeepTheTrapAndTheChain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = TwoCopiesUnloadedInLoadOrder();
            std::fprintf(stderr, "%s\n", failure.empty() ? "survived" : failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "survived");
}

} // namespace
} // namespace velmora::test
