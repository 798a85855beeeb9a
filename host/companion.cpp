/*
 * Keeps one companion process running. Want records the command. Poll reaps ended processes
 * without blocking, kills those that outstay their SIGTERM and starts the wanted command once
 * nothing runs or is stopping and the pause is over. Start forks and hands the child to RunChild,
 * which resets signals and descriptors before exec. Ended and a failed Start both double the
 * pause. StopNow alone waits, on the real clock.
 */
#include "host/companion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/errors.h"

namespace velmora {

namespace {

// Puts a waitpid status into words: exit code 1 gives "exit status 1", and signal 9 gives "ended
// by signal 9 (SIGKILL)".
std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = sigabbrev_np(sig);
        return "ended by signal " + std::to_string(sig) + (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "status " + std::to_string(status);
}

// The child's side of the start, between fork and exec: only calls that are safe there.
[[noreturn]] void RunChild(const char* program, char* const* argv, pid_t parent) {
    // Exec keeps the signal mask and any ignored signals, so both are reset for the companion;
    // SIGKILL and SIGSTOP cannot be changed and are skipped.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
    // A program that dies without ending its companion (a crash, a kill) takes it along,
    // so the next start never finds a second one still shipping.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would ever come, so the child
    // leaves at once.
    if (getppid() != parent) _exit(0);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // Nothing of the program's (its store files, its locks) stays open in the companion.
    close_range(3, ~0U, 0);
    execv(program, argv);
    // Reached only when execv fails; 127 is the shell's status for a command that could not be
    // run.
    _exit(127);
}

} // namespace

Companion::Companion(std::string name) : name_(std::move(name)) {}

Companion::~Companion() {
    StopNow(0);
}

void Companion::Want(std::optional<CompanionCommand> command, int64_t now) {
    // Asking again for the same command changes nothing, so the caller may call this every tick.
    if (command == wanted_) return;
    wanted_ = std::move(command);
    // The old process is not waited for here: it joins stopping_, and Poll starts the new command
    // only once it is gone.
    if (current_ > 0) {
        ::kill(current_, SIGTERM);
        stopping_.push_back({current_, now, false});
        current_ = -1;
    }
    // A new command is a new start: whatever the old one's failures were, it goes at once.
    pause_ = kFirstPauseSeconds;
    nextStart_ = now;
    missingReported_ = false;
    Poll(now);
}

void Companion::Poll(int64_t now) {
    for (auto it = stopping_.begin(); it != stopping_.end();) {
        int status = 0;
        const pid_t r = ::waitpid(it->pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so the entry counts as ended.
        if (r == it->pid || (r < 0 && errno == ECHILD)) {
            it = stopping_.erase(it);
            continue;
        }
        if (!it->killed && now - it->since >= kStopGraceSeconds) {
            ::kill(it->pid, SIGKILL);
            it->killed = true;
        }
        ++it;
    }
    if (current_ > 0) {
        int status = 0;
        const pid_t r = ::waitpid(current_, &status, WNOHANG);
        if (r == current_) Ended(status, now);
        else if (r < 0 && errno == ECHILD) Ended(0, now);
    }
    if (wanted_ && current_ <= 0 && stopping_.empty() && now >= nextStart_) Start(now);
}

void Companion::Ended(int status, int64_t now) {
    current_ = -1;
    // Example: with pause_ at 20, a run of 700 s (at least kSteadyRunSeconds) resets the pause, so
    // the next start is 5 s away and pause_ becomes 10; quick failures wait 5, 10, 20 ... up to
    // 300 s.
    if (now - startedAt_ >= kSteadyRunSeconds) pause_ = kFirstPauseSeconds;
    nextStart_ = now + pause_;
    Reporter().Note(name_ + " ended unexpectedly (" + HowItEnded(status) + "); started again in " +
                    std::to_string(pause_) + " s");
    pause_ = std::min(pause_ * 2, kLongestPauseSeconds);
}

void Companion::Start(int64_t now) {
    const CompanionCommand& c = *wanted_;
    if (::access(c.program.c_str(), X_OK) != 0) {
        // A program that is missing or not executable is reported once, not at every retry, until
        // a start reaches fork or Want is called again.
        if (!missingReported_)
            Reporter().Note(name_ + " cannot be started: " + c.program + ": " + std::strerror(errno));
        missingReported_ = true;
        nextStart_ = now + pause_;
        pause_ = std::min(pause_ * 2, kLongestPauseSeconds);
        return;
    }
    missingReported_ = false;
    std::vector<std::string> words;
    words.push_back(c.program);
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // argv points into words, which must stay alive until fork has copied them for the child.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) RunChild(c.program.c_str(), argv.data(), parent);
    if (pid < 0) {
        Reporter().Note(name_ + " cannot be started: " + std::strerror(errno));
        nextStart_ = now + pause_;
        pause_ = std::min(pause_ * 2, kLongestPauseSeconds);
        return;
    }
    current_ = pid;
    startedAt_ = now;
}

void Companion::StopNow(int graceMs) {
    wanted_.reset();
    if (current_ > 0) {
        ::kill(current_, SIGTERM);
        stopping_.push_back({current_, 0, false});
        current_ = -1;
    }
    // With graceMs 0, as from the destructor, the first pass reaps only what has already ended,
    // and the rest are killed at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!stopping_.empty()) {
        for (auto it = stopping_.begin(); it != stopping_.end();) {
            int status = 0;
            const pid_t r = ::waitpid(it->pid, &status, WNOHANG);
            if (r == it->pid || (r < 0 && errno == ECHILD)) {
                it = stopping_.erase(it);
            } else {
                ++it;
            }
        }
        if (stopping_.empty()) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const Ending& e : stopping_) {
                ::kill(e.pid, SIGKILL);
                int status = 0;
                ::waitpid(e.pid, &status, 0);
            }
            stopping_.clear();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace velmora
