#include "app/central_records.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>

#include "engine/central_setup.h"
#include "engine/central_status.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "host/companion.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

constexpr const char* kProc = "CentralRecords";

// What the once-a-minute read has seen and already said.
struct StatusWatch {
    int64_t lastMinute = -1;     // the real minute of the last read
    int64_t onSince = 0;         // when central records were last turned on (or the program started)
    bool missingSaid = false;    // the missing file has been reported
    std::string damageSaid;      // the damage last reported (a new one is reported again)
    std::string errorSaid;       // the last_error last written to the log
    std::optional<int64_t> behindSince; // shown on the status bar and logged, while behind
};

struct State {
    std::unique_ptr<Companion> companion;
    std::optional<CompanionCommand> wanted;
    StatusWatch watch;
};

State& S() {
    static State state;
    return state;
}

Companion& Sync() {
    State& s = S();
    if (!s.companion) s.companion = std::make_unique<Companion>(kSyncProgramName);
    return *s.companion;
}

int64_t NowUtc() {
    return ReadClock().utc;
}

std::string LocalHourMinute(int64_t utc) {
    return FormatDate(LocalDateAt(utc), "hh:mm");
}

void ShowBehind(const std::optional<int64_t>& since) {
    Display.CentralAlarm = since ? "Central records behind since " + LocalHourMinute(*since) : std::string();
}

std::optional<CompanionCommand> WantedCommand() {
    if (CentralSetup.Enabled != 1) return std::nullopt;
    return CompanionCommand{SyncProgramPath(), SyncArguments()};
}

// Reads the status file and says what changed. A file that is missing or cannot be read
// is said once and changes nothing shown: what the last good read said stands, and
// nothing is made up in its place.
void ReadStatus(int64_t now) {
    StatusWatch& w = S().watch;
    const std::string path = CentralStatusPath();
    const CentralStatusRead read = ReadCentralStatus(path);
    if (!read.Found) {
        if (!read.Error.empty()) {
            if (w.damageSaid != read.Error)
                Reporter().Note("Central records status " + path + " cannot be read: " + read.Error);
            w.damageSaid = read.Error;
            return;
        }
        // velmora-sync writes it after its first batch: only a file still missing a while
        // after the start is worth a line.
        if (!w.missingSaid && now - w.onSince >= 2 * 60) {
            Reporter().Note("Central records status " + path + " is missing: " + kSyncProgramName +
                            " has not reported yet");
            w.missingSaid = true;
        }
        return;
    }
    w.missingSaid = false;
    std::string damage;
    for (const std::string& d : read.Damaged)
        damage += (damage.empty() ? "" : "; ") + d;
    if (!damage.empty() && w.damageSaid != damage)
        Reporter().Note("Central records status " + path + " is damaged: " + damage);
    w.damageSaid = damage;

    const CentralStatus& st = read.Status;
    if (st.LastError.empty()) {
        w.errorSaid.clear();
    } else if (st.LastError != w.errorSaid) {
        Reporter().Note(std::string(kSyncProgramName) + ": " + st.LastError);
        w.errorSaid = st.LastError;
    }

    // A damaged behind_since reads as empty: then whether the copy is behind is not known,
    // and what was shown stays.
    bool behindKnown = true;
    for (const std::string& d : read.Damaged)
        if (d.find(kCentralBehindSince) != std::string::npos) behindKnown = false;
    if (!behindKnown) return;
    std::optional<int64_t> since;
    if (!st.BehindSinceUtc.empty()) {
        const std::optional<std::time_t> t = ParseUtcInstant(st.BehindSinceUtc);
        if (!t) return;
        if (now - static_cast<int64_t>(*t) > kCentralBehindSeconds) since = static_cast<int64_t>(*t);
    }
    if (since && !w.behindSince) {
        Reporter().Note("Central records behind since " + LocalHourMinute(*since));
    } else if (!since && w.behindSince) {
        Reporter().Note("Central records caught up (behind since " + LocalHourMinute(*w.behindSince) + ")");
    } else if (since && w.behindSince && *since != *w.behindSince) {
        // Caught up and fell behind again between two reads.
        Reporter().Note("Central records caught up (behind since " + LocalHourMinute(*w.behindSince) + ")");
        Reporter().Note("Central records behind since " + LocalHourMinute(*since));
    }
    w.behindSince = since;
    ShowBehind(since);
}

} // namespace

std::string SyncProgramPath() {
    return ExecutableFolder() + "/" + kSyncProgramName;
}

std::string CentralStatusPath() {
    return ProgramFolder() + "/" + kCentralStatusFile;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string CentralStationName() {
    return CentralSetup.Station.empty() ? DefaultStationName(GeneralSetup.ClientName, HostName())
                                        : CentralSetup.Station;
}

std::vector<std::string> SyncArguments() {
    return {"--store",   ProgramFolder() + "/Velmora", "--conninfo", ConninfoOf(CentralSetup.Connection),
            "--station", CentralStationName(),         "--status",   CentralStatusPath()};
}

void StartCentralRecords() {
    const int64_t now = NowUtc();
    S().watch = StatusWatch{};
    S().watch.onSince = now;
    S().watch.lastMinute = RealMinute(now);
    S().wanted = WantedCommand();
    Sync().Want(S().wanted, now);
}

void CentralRecordsTick() {
    State& s = S();
    if (!s.companion && CentralSetup.Enabled != 1) return;
    const int64_t now = NowUtc();
    Step(kProc, [&] { Sync().Poll(now); });
    if (CentralSetup.Enabled != 1) return;
    const int64_t minute = RealMinute(now);
    if (minute == s.watch.lastMinute) return;
    s.watch.lastMinute = minute;
    Step(kProc, [&] { ReadStatus(now); });
}

void CentralSetupChanged() {
    const int64_t now = NowUtc();
    const std::optional<CompanionCommand> wanted = WantedCommand();
    // A save that changed nothing leaves the running companion and what it said alone.
    if (wanted == S().wanted) return;
    S().wanted = wanted;
    // What the status file said belonged to the companion of the old settings.
    S().watch = StatusWatch{};
    S().watch.onSince = now;
    S().watch.lastMinute = RealMinute(now);
    ShowBehind(std::nullopt);
    Sync().Want(wanted, now);
}

void StopCentralRecords() {
    if (S().companion) S().companion->StopNow();
}

int CentralSyncPid() {
    return S().companion ? S().companion->Pid() : -1;
}

void ResetCentralRecords() {
    State& s = S();
    if (s.companion) s.companion->StopNow(0);
    s.companion.reset();
    s.wanted.reset();
    s.watch = StatusWatch{};
}

} // namespace velmora
