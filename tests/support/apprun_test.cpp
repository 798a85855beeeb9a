/*
 * Tests clsAPI::AppRun against AppRegistration objects held by this process and by forked
 * children. The fixture points XDG_RUNTIME_DIR at a scratch folder, so the registry folder
 * "velmora" is looked for there. Children are ended with SIGKILL, so a registration must vanish
 * with its process even when no cleanup runs.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "support/clsapi.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace velmora {
namespace {

using test::ScopedEnv;
using test::ScratchDir;

// Another process that registers a program name, says whether that worked, and then
// waits until it is killed.
class RegisteredProcess {
  public:
    // The child registers, writes one byte ('1' or '0') and then waits forever. The parent blocks
    // on that byte, so Held is known before the constructor returns. If fork fails, pid_ is -1,
    // the read sees end of file and Held is false.
    RegisteredProcess(const std::string& className, const std::string& caption) {
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            AppRegistration registration(className, caption);
            const char held = registration.Held() ? '1' : '0';
            (void)!write(ready[1], &held, 1);
            for (;;)
                pause();
        }
        // With its own write end closed, the parent's read returns end of file instead of hanging
        // if the child dies before writing.
        close(ready[1]);
        char held = 0;
        held_ = read(ready[0], &held, 1) == 1 && held == '1';
        close(ready[0]);
    }
    ~RegisteredProcess() { Kill(); }
    bool Held() const { return held_; }
    // Ends it the hard way, as a crash would.
    void Kill() {
        // Kill sets pid_ to -1, so the destructor does nothing after an explicit Kill.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // The child is reaped so that it is fully gone before the next AppRun check.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class AppRunTest : public ::testing::Test {
  protected:
    ScratchDir dir_;
    // This member is declared after dir_, so it is set after the folder exists and restored before
    // the folder is removed.
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(AppRunTest, SeesProgramsOfOtherProcessesUntilTheyEnd) {
    EXPECT_FALSE(clsAPI::AppRun("PvwatchWClass", ""));

    RegisteredProcess monitor("PvwatchWClass", "Tag Monitor");
    ASSERT_TRUE(monitor.Held());
    EXPECT_TRUE(clsAPI::AppRun("PvwatchWClass", ""));
    // Class and caption are matched regardless of letter case. An empty caption, as on the line
    // before, matches any caption.
    EXPECT_TRUE(clsAPI::AppRun("pvwatchwclass", "TAG MONITOR"));
    // A caption must match in full, not as a prefix; the next line shows the same rule for class
    // names.
    EXPECT_FALSE(clsAPI::AppRun("PvwatchWClass", "Tag"));
    EXPECT_FALSE(clsAPI::AppRun("PvwatchW", ""));
    EXPECT_FALSE(clsAPI::AppRun("VelmoraII", ""));

    monitor.Kill();
    EXPECT_FALSE(clsAPI::AppRun("PvwatchWClass", ""));
    EXPECT_FALSE(clsAPI::AppRun("PvwatchWClass", "Tag Monitor"));
}

TEST_F(AppRunTest, SeveralRegistrantsOfOneNameCoexist) {
    auto own = std::make_unique<AppRegistration>("VelmoraII", "Velmoraii");
    ASSERT_TRUE(own->Held());
    RegisteredProcess other("VelmoraII", "Velmoraii");
    ASSERT_TRUE(other.Held());

    other.Kill();
    // Killing one registrant leaves the other's registration visible.
    EXPECT_TRUE(clsAPI::AppRun("VelmoraII", ""));
    own.reset();
    EXPECT_FALSE(clsAPI::AppRun("VelmoraII", ""));
}

// The program starts companion programs; they must not keep it "running" after it ends.
TEST_F(AppRunTest, StartedProgramsDoNotInheritTheRegistration) {
    auto own = std::make_unique<AppRegistration>("VelmoraII", "");
    ASSERT_TRUE(own->Held());
    pid_t child = 0;
    char sleepName[] = "sleep", seconds[] = "600";
    char* argv[] = {sleepName, seconds, nullptr};
    // The child is spawned while the registration is held, so it inherits whatever the process had
    // open at that moment.
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);

    own.reset();
    EXPECT_EQ(kill(child, 0), 0); // still alive
    EXPECT_FALSE(clsAPI::AppRun("VelmoraII", ""));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(AppRunTest, RegistryFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a folder owned by someone else";
    ASSERT_EQ(mkdir((dir_ / "velmora").c_str(), 0700), 0);
    // The folder is handed to another user and group, so the registration must refuse it rather
    // than use it.
    ASSERT_EQ(chown((dir_ / "velmora").c_str(), 65534, 65534), 0);
    AppRegistration registration("VelmoraII", "");
    EXPECT_FALSE(registration.Held());
    EXPECT_FALSE(clsAPI::AppRun("VelmoraII", ""));
}

} // namespace
} // namespace velmora
