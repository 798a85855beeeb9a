// A child process that stores minute after minute and is killed in the middle of one:
// it tells the parent through a pipe after each minute how long the store took.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "db/dao/dao_testing.h"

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

// Starts a child with `start(readFd)` (returning its pid) that kills itself during a store
// and waits for its end: the last minute it finished, or -1 when it did not die by SIGKILL.
template <class Start> int RunUntilItKillsItself(Start start) {
    int fd = -1;
    pid_t pid = start(fd);
    Reaper reaper{pid};
    if (pid <= 0) return -1;
    const bool killed = KilledBySigkill(pid);
    int minute = 0;
    Progress p{};
    while (::read(fd, &p, sizeof p) == static_cast<ssize_t>(sizeof p))
        minute = p.minute;
    ::close(fd);
    return killed ? minute : -1;
}

// Starts a storing child, waits until it finished two minutes and kills it at a random
// moment inside the next store (as long as the last store took); the minutes it had
// finished, or -1 when something else went wrong.
template <class Start> int KillDuringAStore(Start start, std::mt19937& random) {
    int fd = -1;
    pid_t pid = start(fd);
    Reaper reaper{pid};
    if (pid <= 0) return -1;
    Progress p{};
    do {
        if (::read(fd, &p, sizeof p) != static_cast<ssize_t>(sizeof p)) return -1;
    } while (p.minute < 2);
    const auto delay = std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(p.micros, 1))(random);
    ::usleep(static_cast<useconds_t>(delay));
    ::kill(pid, SIGKILL);
    const bool killed = KilledBySigkill(pid);
    ::close(fd);
    return killed ? p.minute : -1;
}

} // namespace velmora::test
