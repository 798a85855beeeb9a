// A companion program the program keeps running beside itself (velmora-sync): started as
// a process of its own, watched from the scan cycle without ever waiting for it, started
// again when it ends unasked (after a pause that doubles with each quick failure, so a
// program that cannot run is not started every second), and ended with SIGTERM, then
// SIGKILL once it has had a few seconds to finish.
//
// Time comes from the caller (seconds since 1970 UTC from the program's clock), so the
// pauses follow the clock a test sets; only the last stop at program end waits, and only
// on the real clock, for at most its grace.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct CompanionCommand {
    std::string program; // full path
    std::vector<std::string> args;
    bool operator==(const CompanionCommand&) const = default;
};

class Companion {
  public:
    static constexpr int64_t kFirstPauseSeconds = 5;
    static constexpr int64_t kLongestPauseSeconds = 5 * 60;
    // A run this long counts as a good one: the next failure pauses kFirstPauseSeconds again.
    static constexpr int64_t kSteadyRunSeconds = 10 * 60;
    // Between SIGTERM and SIGKILL.
    static constexpr int64_t kStopGraceSeconds = 5;

    // `name` is how the status log calls it.
    explicit Companion(std::string name);
    ~Companion(); // ends every process still running (StopNow)
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // What should run: none ends the running process. Another command than the one
    // running ends that one first; the new one starts once it has gone.
    void Want(std::optional<CompanionCommand> command, int64_t now);
    // Each tick: notes processes that have ended, kills one that outstayed its SIGTERM,
    // starts the wanted command when nothing runs and its pause is over.
    void Poll(int64_t now);
    // Program end: SIGTERM to every process, up to `graceMs` real milliseconds for them to
    // end, then SIGKILL. Nothing is started again until the next Want.
    void StopNow(int graceMs = 3000);

    // The running process, or -1.
    pid_t Pid() const { return current_; }
    // When the next start may happen (meaningful while nothing runs).
    int64_t NextStart() const { return nextStart_; }
    // Processes sent SIGTERM that have not ended yet.
    size_t Stopping() const { return stopping_.size(); }

  private:
    struct Ending {
        pid_t pid;
        int64_t since;
        bool killed;
    };
    void Start(int64_t now);
    void Ended(int status, int64_t now);

    std::string name_;
    std::optional<CompanionCommand> wanted_;
    pid_t current_ = -1;
    int64_t startedAt_ = 0;
    int64_t pause_ = kFirstPauseSeconds;
    int64_t nextStart_ = 0;
    std::vector<Ending> stopping_;
    bool missingReported_ = false;
};

} // namespace velmora
