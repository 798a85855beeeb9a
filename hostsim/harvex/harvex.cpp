// harvex: the host's data collector. Plays the instruments of a site: once a second it
// gives input tags of the host's tag table the readings its profile describes.
//
// Profile: "harvex.profile" in the host folder, or the file given with --profile. INI-like,
// one line per input tag (kProfileFormat in feeds.cpp has the details; --help prints them):
//
//     [tags]
//     ; comments (; or #) and headings change nothing
//     1 = constant 20.9
//     2 = ramp 0 45 600
//     3 = sine 6 4 120
//     4 = walk 12 0.8 0 40
//     5 = csv readings.csv
//
// Tag 1 always reads 20.9; tag 2 rises from 0 towards 45 in 600 s, then starts again;
// tag 3 is 6 + 4 sin(2 pi t / 120); tag 4 walks at random from 12 in steps of up to 0.8,
// within 0..40; tag 5 replays the "VALUE" or "SECONDS,VALUE" lines of readings.csv in a
// loop. t counts the seconds since the start (--at sets the first update's t, so --once
// can write any moment of the series). A bad line is reported on stderr and skipped.
//
// While the host's autoloader is stopped the collector feeds nothing; it goes on when the
// autoloader runs again.
//
// Only one collector feeds a store folder at a time: each holds an exclusive flock on
// "harvex.lock" there, and one that finds it taken ends at once (status 0), since the
// program starts a collector on every start of its own.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "hostsim/harvex/feeds.h"
#include "live_table.h"
#include "profile.h"
#include "tag_table.h"

namespace {

constexpr const char* kUsage =
    R"(usage: harvex [--host DIR] [--profile FILE] [--interval-ms N] [--once [--at SECONDS]]
Feeds input tags of the host's tag table from a profile, once a second, until it is
ended by SIGTERM, SIGINT or SIGHUP. Nothing is fed while the host's autoloader is
stopped (tessctl autoloader off); feeding goes on when it runs again.
  --host DIR        the host folder (see Folders below)
  --profile FILE    the profile to feed from; default "harvex.profile" in the host folder
  --interval-ms N   one update every N milliseconds instead of every 1000
  --once            one update, then end
  --at SECONDS      the time of the first update, in seconds since the start (default 0);
                    with --once it picks the moment of the series that is written
  -minimized        accepted and ignored: the collector has no window

)";

constexpr const char* kUsageTail = R"(
The collector holds a lock on "harvex.lock" in the store folder while it runs; another
collector for the same store folder ends at once, with a note and status 0.

Exit status: 0 done, ended by a signal, or another collector feeds; 2 bad option, no host
folder, missing profile or a profile with no usable line; 1 the table or the lock file
could not be used.
)";

constexpr int kBadInput = 2;
constexpr int kFailed = 1;
constexpr const char* kProfileName = "harvex.profile";
constexpr const char* kLockName = "harvex.lock";

struct Options {
    bool hostGiven = false;
    std::string host;
    std::string profile;
    bool once = false;
    double at = 0;
    long intervalMs = 1000;
};

struct BadOption {
    std::string message;
};

std::string Next(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 >= args.size()) throw BadOption{args[i] + " needs a value"};
    return args[++i];
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--host") {
            o.hostGiven = true;
            o.host = Next(args, i);
        } else if (a == "--profile") {
            o.profile = Next(args, i);
            if (o.profile.empty()) throw BadOption{"--profile needs a file"};
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--at") {
            const std::string text = Next(args, i);
            char* end = nullptr;
            o.at = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || !std::isfinite(o.at)) throw BadOption{"--at takes seconds: " + text};
        } else if (a == "--interval-ms") {
            const std::string text = Next(args, i);
            char* end = nullptr;
            errno = 0;
            o.intervalMs = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end || errno == ERANGE || o.intervalMs < 1 || o.intervalMs > 3600000)
                throw BadOption{"--interval-ms takes 1..3600000: " + text};
        } else if (a == "-minimized" || a == "--minimized") {
        } else {
            throw BadOption{"unknown option \"" + a + "\" (harvex --help lists them)"};
        }
    }
    return o;
}

// The store folder's feeding lock: -1 on failure (errno set), -2 when another collector
// holds it. Held, close-on-exec, until the process ends.
int TakeFeedLock(const std::string& store) {
    const std::string path = store + "/" + kLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return fd;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return saved == EWOULDBLOCK ? -2 : -1;
}

// Waits until `deadline` or a stop signal, whichever comes first; true on a stop signal.
bool WaitForStop(const sigset_t& stops, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        if (::sigtimedwait(&stops, nullptr, &timeout) > 0) return true;
        if (errno != EAGAIN && errno != EINTR) return false;
    }
}

enum class FeedState { Feeding, HostStopped, NoTable };

// Each change of state is told once, on the stream its kind belongs on.
void Tell(FeedState state, const std::string& problem) {
    switch (state) {
    case FeedState::Feeding:
        std::printf("harvex: feeding again\n");
        break;
    case FeedState::HostStopped:
        std::printf("harvex: the host's autoloader is stopped; feeding paused until it runs again\n");
        break;
    case FeedState::NoTable:
        std::fprintf(stderr, "harvex: %s; waiting for a usable table (tessctl reset writes one)\n",
                     problem.c_str());
        break;
    }
    std::fflush(stdout);
}

int Run(const Options& options) {
    std::string error;
    const auto folders = hostsim::ResolveHostFolders(options.hostGiven ? &options.host : nullptr, error);
    if (!folders) {
        std::fprintf(stderr, "harvex: %s\n", error.c_str());
        return kBadInput;
    }

    // Stop signals are taken from a queue by the loop, so one that comes while the tags are
    // written is not lost and does not cut a write short.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, s);
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);

    const int lock = TakeFeedLock(folders->store);
    if (lock == -2) {
        std::fprintf(stderr, "harvex: another harvex already feeds the tags of %s; this one ends\n",
                     folders->store.c_str());
        return 0;
    }
    if (lock < 0) {
        std::fprintf(stderr, "harvex: cannot lock %s/%s: %s\n", folders->store.c_str(), kLockName,
                     std::strerror(errno));
        return kFailed;
    }

    const std::string profilePath =
        options.profile.empty() ? folders->host + "/" + kProfileName : options.profile;
    const auto profile = hostsim::harvex::LoadProfile(profilePath, std::random_device{}(), error);
    if (!profile) {
        std::fprintf(stderr, "harvex: %s\n", error.c_str());
        return kBadInput;
    }
    for (const std::string& problem : profile->problems)
        std::fprintf(stderr, "harvex: skipped %s\n", problem.c_str());
    if (profile->feeds.empty()) {
        std::fprintf(stderr, "harvex: %s names no tag to feed\n", profilePath.c_str());
        return kBadInput;
    }

    auto opened = hostsim::TagTable::Open(folders->store, error);
    if (!opened) {
        std::fprintf(stderr, "harvex: %s\n", error.c_str());
        return kFailed;
    }
    // Looked at on every update: a new table put in place (tessctl reset) is fed from then
    // on, a damaged one is waited out, and when the host's folder is gone the collector
    // ends with its host instead of running on for nobody.
    hostsim::LiveTagTable live(folders->store, std::chrono::steady_clock::duration::zero(),
                               std::move(opened));
    if (!options.once) {
        std::printf("harvex: feeding %zu tag%s of %s from %s every %ld ms\n", profile->feeds.size(),
                    profile->feeds.size() == 1 ? "" : "s", folders->store.c_str(), profilePath.c_str(),
                    options.intervalMs);
        std::fflush(stdout);
    }

    // The time of an update is the time that has passed, not a count of updates, so a late
    // update still writes the reading of its moment.
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds interval(options.intervalMs);
    auto deadline = start;
    FeedState state = FeedState::Feeding;
    for (bool first = true;; first = false) {
        const double seconds =
            first ? options.at
                  : options.at +
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        hostsim::TagTable* table = live.Get();
        if (!table && live.FolderGone()) {
            std::fprintf(stderr, "harvex: %s; ending\n", live.Problem().c_str());
            return kFailed;
        }
        // The instruments report to a running host only: while its autoloader is stopped
        // nothing is fed.
        const FeedState now = !table                       ? FeedState::NoTable
                              : table->AutoloaderRunning() ? FeedState::Feeding
                                                           : FeedState::HostStopped;
        if (now != state) Tell(now, live.Problem());
        state = now;
        if (now == FeedState::Feeding) {
            for (const auto& f : profile->feeds)
                table->SetValue(hostsim::Kind::Input, f.tag - 1, f.feed->ValueAt(seconds));
        }
        if (options.once) break;
        const auto after = std::chrono::steady_clock::now();
        while (deadline <= after)
            deadline += interval;
        if (WaitForStop(stops, deadline)) break;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(hostsim::kHostFolderRules, stdout);
            std::fputs("\n", stdout);
            std::fputs(hostsim::harvex::kProfileFormat, stdout);
            std::fputs(kUsageTail, stdout);
            return 0;
        }
    }
    try {
        return Run(ParseOptions(args));
    } catch (const BadOption& bad) {
        std::fprintf(stderr, "harvex: %s\n", bad.message.c_str());
        return kBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harvex: %s\n", e.what());
        return kFailed;
    }
}
