// A child process that stores minute after minute and is killed in the middle of one:
// it tells the parent through a pipe after each minute how long the store took.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "db/dao_testing.h"

namespace velmora::test {

struct Progress {
    int32_t minute;
    int64_t micros; // how long that store took
};

// The child's loop: setUp(), then for k = 1, 2, ...: storeMinute(k), timed and told to the
// parent. With `killAt` > 0, minute 2 kills the process itself after that many record
// updates.
template <class SetUp, class StoreMinute>
[[noreturn]] void StoreLoop(int fd, int killAt, SetUp setUp, StoreMinute storeMinute) {
    setUp();
    for (int k = 1;; ++k) {
        if (k == 2 && killAt > 0) {
            auto count = std::make_shared<int>(0);
            dao_testing::SetAfterUpdateHook([count, killAt] {
                if (++*count == killAt) ::raise(SIGKILL);
            });
        }
        const auto t0 = std::chrono::steady_clock::now();
        storeMinute(k);
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                .count();
        const Progress p{k, static_cast<int64_t>(us)};
        if (::write(fd, &p, sizeof p) != static_cast<ssize_t>(sizeof p)) ::_exit(3);
    }
}

// Forks a child running `loop(writeFd)`; readFd receives the read end. -1 when no child.
template <class Loop> pid_t StartChild(int& readFd, Loop loop) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        loop(fds[1]);
    }
    ::close(fds[1]);
    readFd = fds[0];
    return pid;
}

inline bool KilledBySigkill(pid_t& pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Ends a child that a failed check left running.
struct Reaper {
    pid_t& pid;
    ~Reaper() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace velmora::test
