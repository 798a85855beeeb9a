/*
 * Keeps, per sensor, an alarm for each of four figures (ceiling, 8-hour average, STEL, low),
 * drives it through its states, and answers queries on it. Alarms_Scan settles ceiling and low on
 * every scan; Alarms_Minute settles 8-hour average and STEL over the running shifts once a minute.
 * Both go through SettleFigure, then Summarise, then SendState to the sensor's output tags. Each
 * pass gathers its log lines in the shared g_pending, and a LogPass appends them to the alarm log,
 * synced, when the pass ends. Shelving and out-of-service holds persist in a holds file, replaced
 * whole on each change and read back by RestoreAlarmHolds. Every entry point first runs
 * SizeStates, so SensorAlarms covers sensors 1..MaxSensorNumber before it is indexed.
 */
#include "engine/alarms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/alarm_log.h"
#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/taglib.h"
#include "engine/texts.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"

namespace velmora {

// One record per sensor, indexed 1..Upper(). It holds the sensor's four figure alarms, its hold,
// its summarised state and what its tags were last sent. SizeStates resizes it to MaxSensorNumber.
CheckedVector<SensorAlarmRec> SensorAlarms;

namespace {

namespace alog = alarm_log;

// Procedure names under which Step reports a failure, so a log entry says which part of the alarm
// handling failed.
constexpr const char* kScan = "Alarms_Scan";
constexpr const char* kMinute = "Alarms_Minute";
constexpr const char* kOutputs = "Alarm_Outputs";
constexpr const char* kLog = "Alarm_Log";
constexpr const char* kAck = "AcknowledgeAlarms";
constexpr const char* kHolds = "Alarm_Holds";

// Positions in a sensor's figures array. IndexOf takes an AlarmFigure's value minus one, so these
// positions match only while the enum's figures run Ceiling, Av8Hr, Stel, Low from 1.
constexpr size_t kCeilingAt = 0, kAv8HrAt = 1, kStelAt = 2, kLowAt = 3;

// Callers check for AlarmFigure::None before calling this, since None has no position.
size_t IndexOf(AlarmFigure f) {
    return static_cast<size_t>(static_cast<int>(f) - 1);
}

// Limits and states follow the sensor count; both only allocate when it changes.
void SizeStates() {
    // SizeLimits runs first so SensorLimits is sized before anything indexes it alongside
    // SensorAlarms.
    SizeLimits();
    if (SensorAlarms.Upper() != MaxSensorNumber) SensorAlarms.Redim(MaxSensorNumber);
}

FigureCheck Check(AlarmFigure figure, int8_t shift, float value, float limit, int16_t actionLevel) {
    FigureCheck c;
    // A limit of zero, below zero or NaN leaves the figure None, meaning no alarm; the negated
    // test also catches NaN, which a plain limit <= 0 would let through.
    if (!(limit > 0)) return c;
    c.figure = figure;
    c.shift = shift;
    c.value = value;
    c.limit = limit;
    c.level = LevelOf(value, limit, actionLevel);
    // The ratio ranks figures of equal level: a value of 9 against a limit of 10 gives 0.9, which
    // is nearer its limit than 4 against 5 (0.8).
    c.ratio = value / limit;
    return c;
}

// Too little: the lower the reading, the further past the limit.
FigureCheck LowCheck(float value, float limit, float actionLevel) {
    FigureCheck c;
    // With neither a low limit nor a low action level set, there is nothing to check.
    if (!(limit > 0) && !(actionLevel > 0)) return c;
    c.figure = AlarmFigure::Low;
    c.value = value;
    // When only an action level is set, it stands in as the limit, so the log line and the ratio
    // still have a figure to compare against.
    c.limit = limit > 0 ? limit : actionLevel;
    c.level = LowLevelOf(value, limit, actionLevel);
    // The ratio is inverted so that lower readings rank worse: a limit of 2 and a reading of 1
    // give 2, and a reading of 0 or below gets the float maximum.
    c.ratio = value > 0 ? c.limit / value : std::numeric_limits<float>::max();
    return c;
}

// Whether `a` is the figure to name rather than `b`: the higher level, then the nearer
// to its limit; a figure without a limit never is.
bool Worse(const FigureCheck& a, const FigureCheck& b) {
    if (a.figure == AlarmFigure::None) return false;
    if (b.figure == AlarmFigure::None) return true;
    // Level comes first, then ratio; an exact tie is not worse, so the figure already chosen keeps
    // its place.
    if (a.level != b.level) return a.level > b.level;
    return a.ratio > b.ratio;
}

// An alarm counts as raised while it is active or while it has returned but still waits for
// acknowledgement.
bool Raised(AlarmState s) {
    return s == AlarmState::ActiveUnacknowledged || s == AlarmState::ActiveAcknowledged ||
           s == AlarmState::ReturnedUnacknowledged;
}

bool Unacknowledged(AlarmState s) {
    return s == AlarmState::ActiveUnacknowledged || s == AlarmState::ReturnedUnacknowledged;
}

// How urgent a figure's state is for the sensor's summary: waiting for acknowledgement
// first, then standing.
int Urgency(AlarmState s) {
    // States other than these three rank 0, so SensorAlarmState, which starts from Normal, only
    // moves to a state that is raised.
    switch (s) {
    case AlarmState::ActiveUnacknowledged:
        return 3;
    case AlarmState::ReturnedUnacknowledged:
        return 2;
    case AlarmState::ActiveAcknowledged:
        return 1;
    default:
        break;
    }
    return 0;
}

// Gives an empty text for a level value not named here.
std::string LevelStateName(AlarmLevel level) {
    switch (level) {
    case AlarmLevel::Normal:
        return std::string(alog::kStateNormal);
    case AlarmLevel::Warning:
        return std::string(alog::kStateWarning);
    case AlarmLevel::Alarm:
        return std::string(alog::kStateAlarm);
    }
    return "";
}

std::string HoldStateName(AlarmHold hold) {
    return std::string(hold == AlarmHold::Shelved ? alog::kStateShelved : alog::kStateOutOfService);
}

// The log's state for a figure's alarm; a figure without one says whether it is in warning.
std::string FigureStateName(const FigureAlarm& f) {
    switch (f.state) {
    case AlarmState::ActiveUnacknowledged:
        return std::string(alog::kStateAlarm);
    case AlarmState::ActiveAcknowledged:
        return std::string(alog::kStateAlarmAcknowledged);
    case AlarmState::ReturnedUnacknowledged:
        return std::string(alog::kStateReturnedUnacknowledged);
    default:
        break;
    }
    // A figure whose alarm is not raised is named only WARNING or NORMAL; even an Alarm-level
    // check reads NORMAL here, since no alarm stands for it.
    return LevelStateName(f.check.level == AlarmLevel::Warning ? AlarmLevel::Warning : AlarmLevel::Normal);
}

// The sensor's name is used as it stands; it is not passed through CleanField.
std::string SensorSubject(long n) {
    return "Sensor " + std::to_string(n) + " \"" + Sensors[n].Name + "\"";
}

// UtcOffsetAt's value times 60 gives the seconds IsoStampWithOffset takes, the same unit
// AlarmLogLine passes it.
std::string LocalStampOf(int64_t utc) {
    return IsoStampWithOffset(LocalDateAt(utc), UtcOffsetAt(utc) * 60);
}

// Lines not yet in the log: those of the pass under way, and those a failed write (a full
// disk, a folder gone) left behind. They stay until a write succeeds, in order; past the
// bound newer lines are counted instead of kept, and the count is reported once the log
// takes lines again, so a gap in the log is never silent.
struct PendingLog {
    std::string lines;
    size_t count = 0;
    size_t dropped = 0;
    bool failing = false; // the last write failed; reported when it started
    double offsetFor = -1; // the time of the pass whose UTC offset `offset` is
    int offset = 0;
};
// One buffer shared by every pass and every log line; ResetAlarms replaces it with an empty one.
PendingLog g_pending;

// Appends the lines and pushes them to the disk before going on: a log that loses its
// last lines when the program is killed would lose exactly the ones that matter. One
// write per pass, so a whole site going into alarm at once costs one disk flush, not one
// per sensor. A write that fails part way is taken back to the file's old end, so no half
// line is left for the next write to run into; a file that ends in half a line anyway
// (the program killed mid-write, a take-back that failed) gets a line break first.
void AppendLogLines(const std::string& lines) {
    // With O_APPEND every write lands at the file's end, and O_CREAT makes the log on its first
    // use.
    const int fd = ::open(AlarmLogPath().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw VbError(errno == ENOSPC ? kErrDiskFull : kErrPathFileAccess);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // The size before this append is the point a failure truncates back to; if fstat fails, ok
    // stays false and nothing is written.
    const off_t oldEnd = ok ? st.st_size : 0;
    int error = 0;
    // Loops over partial writes and retries after EINTR. A write returning 0 is taken as a full
    // disk. Once ok is false, later calls write nothing.
    const auto writeAll = [&](const char* data, size_t size) {
        for (size_t done = 0; ok && done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
    };
    char last = '\n';
    // Reads the file's last byte; if it is not a line break, one is written first. If the read
    // fails, last stays a line break and none is added.
    if (ok && oldEnd > 0 && ::pread(fd, &last, 1, oldEnd - 1) == 1 && last != '\n') writeAll("\n", 1);
    writeAll(lines.data(), lines.size());
    // The fsync has to succeed before the caller clears its buffer, so a line counts as logged
    // only once it is on the disk.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // Truncating to oldEnd also removes the line break that may have been added above.
    if (!ok && ::ftruncate(fd, oldEnd) == 0) ::fsync(fd);
    ::close(fd);
    // ENOSPC and EDQUOT map to a full disk and anything else to a device error; an fstat failure
    // leaves error at 0 and so reports a device error.
    if (!ok) throw VbError(error == ENOSPC || error == EDQUOT ? kErrDiskFull : kErrDeviceIO);
}

void WritePending() {
    // Nothing is pending. Lines are only dropped once count is at its bound, so pending drops
    // always come with pending lines.
    if (g_pending.count == 0 && g_pending.dropped == 0) return;
    try {
        if (g_pending.count > 0) AppendLogLines(g_pending.lines);
    } catch (...) {
        // The lines wait for the next pass. Reported when the outage starts: a write is
        // tried every scan, and each failure of the same outage is no news.
        const VbError e = CurrentError();
        // std::exchange returns the previous flag, so only the first failure of an outage is
        // reported, and the flag stays set until a write succeeds.
        if (!std::exchange(g_pending.failing, true)) ReportError(kLog, e);
        return;
    }
    // Cleared only after a successful write, so after a failure every line waits in order and the
    // next pass's lines queue behind them.
    g_pending.lines.clear();
    g_pending.count = 0;
    if (g_pending.dropped > 0) {
        // The count is taken and zeroed before the report, so a loss is reported once even if the
        // report itself fails.
        const size_t dropped = std::exchange(g_pending.dropped, 0);
        Step(kLog, [&] {
            Reporter().Report(ErrorText(kLog, kErrDiskFull,
                                        std::to_string(dropped) + " alarm log lines lost: the log could not be "
                                        "written and more changes came than can wait"));
        });
    }
    // The recovery note follows only an outage that was reported as it began.
    if (std::exchange(g_pending.failing, false)) {
        Step(kLog, [] { Reporter().Note(std::string(kLog) + ", the alarm log is written again"); });
    }
}

// Collects the log lines of one pass and writes them, with any left from before, when
// the pass ends.
class LogPass {
  public:
    // Resetting offsetFor makes the first line of each pass work out the UTC offset afresh; the
    // destructor writes the lines when the pass's scope ends, including the lines left over from
    // earlier passes.
    LogPass() { g_pending.offsetFor = -1; }
    ~LogPass() { WritePending(); }
    LogPass(const LogPass&) = delete;
    LogPass& operator=(const LogPass&) = delete;
};

void Log(int16_t sensor, const FigureCheck& figure, const std::string& state, const AlarmLogExtra& extra) {
    Step(kLog, [&] {
        // At the bound a line is counted instead of kept; WritePending reports the count once the
        // log takes lines again.
        if (g_pending.count >= kMaxPendingAlarmLogLines) {
            ++g_pending.dropped;
            return;
        }
        // A pass logs all its changes at one time: the offset is worked out once for it.
        const double when = Now();
        // The offset is reused only for an identical Now(); any other time within the pass works
        // it out again.
        if (when != g_pending.offsetFor) {
            g_pending.offset = LiveUtcOffset(when);
            g_pending.offsetFor = when;
        }
        g_pending.lines += AlarmLogLine(when, sensor, figure, state, g_pending.offset, extra);
        g_pending.lines += '\n';
        ++g_pending.count;
    });
}

void LogEvent(int16_t sensor, const FigureCheck& figure, const std::string& state, std::string_view event) {
    Log(sensor, figure, state, AlarmLogExtra{.event = std::string(event)});
}

// The sensor's shown state, its unacknowledged flag and the figure it names, from its
// figures' alarms and checks. A held sensor shows normal.
void Summarise(SensorAlarmRec& a) {
    // A held sensor shows normal with no cause, while SettleFigure goes on measuring and logging
    // its figures.
    if (a.hold != AlarmHold::None) {
        a.state = AlarmLevel::Normal;
        a.unacknowledged = false;
        a.cause = {};
        return;
    }
    const FigureAlarm* named = nullptr;
    const FigureCheck* worst = nullptr;
    bool unack = false;
    // One walk finds three things: whether any figure waits for acknowledgement, the most urgent
    // raised alarm (ties broken by Worse on the values that raised them), and the worst current
    // check.
    for (const FigureAlarm& f : a.figures) {
        unack = unack || Unacknowledged(f.state);
        if (Raised(f.state)) {
            if (!named || Urgency(f.state) > Urgency(named->state) ||
                (Urgency(f.state) == Urgency(named->state) && Worse(f.raised, named->raised)))
                named = &f;
        }
        // The first figure is taken even when its check is None, and is then replaced by any
        // figure that has a limit.
        if (!worst || Worse(f.check, *worst)) worst = &f.check;
    }
    a.unacknowledged = unack;
    // For example, an acknowledged STEL alarm (urgency 1) and an unacknowledged ceiling alarm
    // (urgency 3) name the ceiling; the cause is its raised check, the last value at or above the
    // limit, not its current value.
    if (named) {
        a.state = AlarmLevel::Alarm;
        a.cause = named->raised;
    } else if (worst && worst->figure != AlarmFigure::None) {
        a.state = worst->level;
        a.cause = *worst;
    } else {
        a.state = AlarmLevel::Normal;
        a.cause = {};
    }
}

// Takes one figure's new check into its alarm; every change is a line of its own.
void SettleFigure(int16_t sensor, SensorAlarmRec& a, FigureAlarm& f, const FigureCheck& c) {
    // The previous check is kept to detect crossings and to name the figure in the line when its
    // limit has been taken away.
    const FigureCheck before = f.check;
    f.check = c;
    const bool up = c.level == AlarmLevel::Alarm;
    const bool wasUp = before.level == AlarmLevel::Alarm;
    // While held, the state is forced to Normal. Only crossings into and out of the alarm level
    // are logged, under the hold's state. Warnings are not logged.
    if (a.hold != AlarmHold::None) {
        // Held: measured and logged, never annunciated.
        f.state = AlarmState::Normal;
        if (up != wasUp)
            LogEvent(sensor, up || c.figure != AlarmFigure::None ? c : before, HoldStateName(a.hold),
                     up ? alog::kEventLimitReached : alog::kEventBelowLimit);
        return;
    }
    // An empty event means the change gets no log line.
    std::string_view event;
    switch (f.state) {
    // From Normal, reaching the limit raises an unacknowledged alarm; otherwise only entering or
    // leaving the warning band is logged.
    case AlarmState::Normal:
        if (up) {
            f.state = AlarmState::ActiveUnacknowledged;
            event = alog::kEventLimitReached;
        } else if (c.level == AlarmLevel::Warning && before.level != AlarmLevel::Warning) {
            event = alog::kEventWarning;
        } else if (c.level == AlarmLevel::Normal && before.level == AlarmLevel::Warning) {
            event = alog::kEventWarningEnded;
        }
        break;
    // Falling below the limit does not clear an unacknowledged alarm; it waits for acknowledgement
    // as returned.
    case AlarmState::ActiveUnacknowledged:
        if (!up) {
            f.state = AlarmState::ReturnedUnacknowledged;
            event = alog::kEventBelowLimit;
        }
        break;
    // An acknowledged alarm clears completely as soon as the figure is below its limit.
    case AlarmState::ActiveAcknowledged:
        if (!up) {
            f.state = AlarmState::Normal;
            event = alog::kEventBelowLimit;
        }
        break;
    // A returned alarm that reaches the limit again becomes active and unacknowledged, with a new
    // line.
    case AlarmState::ReturnedUnacknowledged:
        if (up) {
            f.state = AlarmState::ActiveUnacknowledged;
            event = alog::kEventLimitReached;
        }
        break;
    // Any other value of f.state is settled straight from the level, with no log line.
    default:
        f.state = up ? AlarmState::ActiveUnacknowledged : AlarmState::Normal;
        break;
    }
    // The alarm names the last value at or above the limit while it stands.
    if (up) f.raised = c;
    if (event.empty()) return;
    // A limit taken away: the line names the figure as it was.
    LogEvent(sensor, c.figure != AlarmFigure::None ? c : before, FigureStateName(f), event);
}

// A hold just ended: the figures at or above their limits are alarms again, from now.
void Reannunciate(int16_t sensor, SensorAlarmRec& a) {
    // Every figure restarts from Normal. Only those whose check is at the alarm level raise again,
    // as unacknowledged with a line each; warnings are not logged here.
    for (FigureAlarm& f : a.figures) {
        f.state = AlarmState::Normal;
        if (f.check.level != AlarmLevel::Alarm) continue;
        f.state = AlarmState::ActiveUnacknowledged;
        f.raised = f.check;
        LogEvent(sensor, f.check, FigureStateName(f), alog::kEventLimitReached);
    }
}

// Sends one sensor's state to its tags when it differs from what they last received (or
// the tags are other ones now). A failed write is tried again with the minute.
void SendState(long n, SensorAlarmRec& a, bool retry) {
    // After a failed send, only retry calls (Alarms_Minute) try again; scans, acknowledgements and
    // hold changes skip the sensor until then.
    if (a.sendFailed && !retry) return;
    const SensorLimitsRec& l = SensorLimits[n];
    const auto level = static_cast<int8_t>(a.state);
    const int8_t unack = a.unacknowledged ? 1 : 0;
    bool failed = false;
    // A tag is written only if IsInputTag accepts it, and only when the value or the tag number
    // differs from what was last sent.
    if (IsInputTag(l.AlarmTag) && (level != a.sentLevel || l.AlarmTag != a.sentAlarmTag)) {
        // The sent values are recorded inside the step, after SetTagReading returns, so a write
        // that throws leaves them unchanged and the next retry still sees a difference.
        failed = !Step(kOutputs, [&] {
            Tags().SetTagReading(InputTagIndex(l.AlarmTag), static_cast<float>(level));
            a.sentLevel = level;
            a.sentAlarmTag = l.AlarmTag;
        });
    }
    if (IsInputTag(l.UnackTag) && (unack != a.sentUnack || l.UnackTag != a.sentUnackTag)) {
        // failed is or-ed in after the step, so the second write is tried even when the first has
        // failed.
        failed = !Step(kOutputs, [&] {
            Tags().SetTagReading(InputTagIndex(l.UnackTag), static_cast<float>(unack));
            a.sentUnack = unack;
            a.sentUnackTag = l.UnackTag;
        }) || failed;
    }
    a.sendFailed = failed;
}

void SendStates(bool retry) {
    // Stops at the smallest of the three sizes, so neither SensorLimits nor SensorAlarms is read
    // beyond its end.
    const long last = std::min<long>(MaxSensorNumber, std::min<long>(SensorAlarms.Upper(), SensorLimits.Upper()));
    for (long n = 1; n <= last; ++n)
        SendState(n, SensorAlarms[n], retry);
}

// The holds file: a first line naming the format, then one line per held sensor:
// number, "S" (shelved) or "O" (out of service), the end of a shelving in seconds since
// 1970 UTC (0 for out of service), the password level, the user and the reason, tab-separated.
constexpr const char* kHoldsHeader = "VelmoraII alarm holds 1";

// Rewrites the whole file from SensorAlarms on every call, one line per held sensor, for example
// "7\tO\t0\t2\t<user>\t<reason>" for sensor 7 taken out of service at level 2.
void SaveHolds() {
    Step(kHolds, [] {
        const std::string path = AlarmHoldsPath();
        const std::string temporary = path + ".tmp";
        std::string text = std::string(kHoldsHeader) + "\n";
        for (long n = 1; n <= SensorAlarms.Upper(); ++n) {
            const SensorAlarmRec& a = SensorAlarms[n];
            if (a.hold == AlarmHold::None) continue;
            // User and reason are passed through CleanField, so neither can add a field or a line;
            // RestoreAlarmHolds accepts exactly six fields per line.
            text += std::to_string(n) + '\t' + (a.hold == AlarmHold::Shelved ? "S" : "O") + '\t' +
                    std::to_string(a.hold == AlarmHold::Shelved ? a.holdEndUtc : 0) + '\t' +
                    std::to_string(a.holdLevel) + '\t' + alog::CleanField(a.holdUser) + '\t' +
                    alog::CleanField(a.holdReason) + '\n';
        }
        // Whole or not at all: a half-written file must not lose the holds already kept.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) throw VbError(errno == ENOSPC ? kErrDiskFull : kErrPathFileAccess, path);
        bool ok = true;
        // A write returning 0 counts as a failure, so the loop cannot spin without progress.
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += static_cast<size_t>(w);
        }
        ok = ok && ::fsync(fd) == 0;
        ::close(fd);
        // The rename replaces the old file only once the new one is fully written and synced; on
        // any failure the temporary file is removed and the old holds file is left as it was.
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
            ::unlink(temporary.c_str());
            throw VbError(kErrDeviceIO, path);
        }
    });
}

// Ends a hold: logged with who ended it (nobody when the shelving ran out), then the
// figures standing at or above their limits are alarms again.
void EndHold(int16_t sensor, SensorAlarmRec& a, std::string_view event, int16_t level, const std::string& user) {
    // The hold and its reason are kept before clearing, for the audit entry.
    const AlarmHold was = a.hold;
    const std::string reason = a.holdReason;
    a.hold = AlarmHold::None;
    a.holdEndUtc = 0;
    a.holdReason.clear();
    a.holdUser.clear();
    a.holdLevel = 0;
    // The first Summarise gives the state with no alarm raised, since every figure was Normal
    // during the hold. The log line maps it to WARNING or NORMAL. The audit entry's after state
    // can read ALARM.
    Summarise(a);
    // An empty figure check writes "-" in the shift, figure, value and limit fields; the hold-end
    // line names no figure.
    Log(sensor, {}, LevelStateName(a.state == AlarmLevel::Warning ? AlarmLevel::Warning : AlarmLevel::Normal),
        AlarmLogExtra{.event = std::string(event), .level = level, .user = user});
    NoteAudit(std::string(event == alog::kEventBackInService ? "Alarm back in service"
                          : event == alog::kEventUnshelved  ? "Alarm unshelved"
                                                           : "Alarm shelving ended"),
              SensorSubject(sensor), HoldStateName(was) + (reason.empty() ? "" : " (" + reason + ")"),
              LevelStateName(a.state));
    // Reannunciate logs a Limit reached line for each figure at its limit, after the hold-end
    // line; the second Summarise then shows those alarms.
    Reannunciate(sensor, a);
    Summarise(a);
}

void EndShelvings(int64_t nowUtc) {
    bool changed = false;
    for (long n = 1; n <= SensorAlarms.Upper(); ++n) {
        SensorAlarmRec& a = SensorAlarms[n];
        // A shelving ends once now reaches its end exactly or later; level -1 writes "-" in the
        // log's level field, since nobody ended it.
        if (a.hold != AlarmHold::Shelved || nowUtc < a.holdEndUtc) continue;
        EndHold(static_cast<int16_t>(n), a, alog::kEventShelvingEnded, -1, {});
        changed = true;
    }
    // The holds file is saved once for all the shelvings that ended in this pass.
    if (changed) SaveHolds();
}

bool ValidSensor(int16_t sensor) {
    // The number must lie within both MaxSensorNumber and SensorAlarms.
    return sensor >= 1 && sensor <= MaxSensorNumber && sensor <= SensorAlarms.Upper();
}

std::string FigureLabel(long n, const FigureAlarm& f) {
    // For example "12/ Hall B STEL (Shift 2)"; ceiling and low alarms carry shift 0 and no shift
    // suffix.
    std::string label = std::to_string(n) + "/ " + Sensors[n].Name + " " + AlarmFigureName(f.raised.figure);
    if (f.raised.shift > 0) label += " (Shift " + std::to_string(f.raised.shift) + ")";
    return label;
}

// "a, b, c and 4 more"
std::string ListOf(const std::vector<std::string>& items) {
    // With 8 items, the first six are listed and then " and 2 more".
    constexpr size_t kShown = 6;
    std::string text;
    for (size_t i = 0; i < items.size() && i < kShown; ++i)
        text += (i > 0 ? ", " : "") + items[i];
    if (items.size() > kShown) text += " and " + std::to_string(items.size() - kShown) + " more";
    return text;
}

} // namespace

AlarmLevel LevelOf(float value, float limit, int16_t actionLevel) {
    // No usable limit means Normal; a value of 9.5 against a limit of 10 with no action level is
    // also Normal.
    if (!(limit > 0)) return AlarmLevel::Normal;
    if (value >= limit) return AlarmLevel::Alarm;
    // In double, so that 80 % of 10 is 8 and not a hair above it.
    if (actionLevel > 0 && static_cast<double>(value) >= static_cast<double>(limit) * actionLevel / 100.0)
        return AlarmLevel::Warning;
    return AlarmLevel::Normal;
}

// The low action level is an absolute reading, not a percentage: with a low limit of 2 and an
// action level of 5, a reading of 4 is Warning and 2 is Alarm.
AlarmLevel LowLevelOf(float value, float lowLimit, float lowActionLevel) {
    if (lowLimit > 0 && value <= lowLimit) return AlarmLevel::Alarm;
    if (lowActionLevel > 0 && value <= lowActionLevel) return AlarmLevel::Warning;
    return AlarmLevel::Normal;
}

void Alarms_Scan() {
    // If sizing fails, the pass stops before any sensor is indexed.
    if (!Step(kScan, [] { SizeStates(); })) return;
    const LogPass log;
    int64_t nowUtc = 0;
    // Shelvings end only if the clock could be read; each sensor then runs in its own step, so a
    // failure on one does not stop the others.
    if (Step(kScan, [&] { nowUtc = ReadClock().utc; })) Step(kScan, [&] { EndShelvings(nowUtc); });
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kScan, [&] {
            const SensorRec& r = Sensors[n];
            const SensorLimitsRec& l = SensorLimits[n];
            SensorAlarmRec& a = SensorAlarms[n];
            const auto sensor = static_cast<int16_t>(n);
            FigureCheck ceiling, low;
            // A disabled sensor settles every figure with no check, so its raised alarms fall to
            // returned or normal with a Below limit line.
            if (r.Enabled == 1) {
                ceiling = Check(AlarmFigure::Ceiling, 0, r.Current, l.Ceiling, l.ActionLevel);
                // A sensor that gives no reading reads 0: that is no measurement of too little.
                if (!r.ReadFailing) low = LowCheck(r.Current, l.LowLimit, l.LowActionLevel);
            }
            SettleFigure(sensor, a, a.figures[kCeilingAt], ceiling);
            SettleFigure(sensor, a, a.figures[kLowAt], low);
            if (r.Enabled != 1) {
                SettleFigure(sensor, a, a.figures[kAv8HrAt], {});
                SettleFigure(sensor, a, a.figures[kStelAt], {});
            }
            Summarise(a);
        });
    }
    // No retry here: a send that failed is tried again only by the minute pass.
    Step(kOutputs, [] { SendStates(false); });
}

void Alarms_Minute() {
    if (!Step(kMinute, [] { SizeStates(); })) return;
    // Indexed 1..4, with 0 unused. Each flag is read in its own step, so a shift that cannot be
    // read counts as not running.
    bool running[5] = {};
    for (long s = 1; s <= 4; ++s)
        Step(kMinute, [&] { running[s] = Shifts[s].Running == 1; });
    const LogPass log;
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kMinute, [&] {
            const SensorRec& r = Sensors[n];
            const SensorLimitsRec& l = SensorLimits[n];
            SensorAlarmRec& a = SensorAlarms[n];
            FigureCheck av8, stel;
            if (r.Enabled == 1) {
                // Only the worst running shift is kept. If shift 1's average is at 0.9 of its
                // limit and shift 2's is at 1.1, shift 2 is settled, and its line says "Shift 2".
                for (int8_t s = 1; s <= 4; ++s) {
                    if (!running[s]) continue;
                    const FigureCheck av = Check(AlarmFigure::Av8Hr, s, r.Av8Hr[s], l.Av8Hr, l.ActionLevel);
                    if (Worse(av, av8)) av8 = av;
                    // Slot 0 is the sensor's current STEL for the shift.
                    const FigureCheck st = Check(AlarmFigure::Stel, s, r.Stel[s][0], l.Stel, l.ActionLevel);
                    if (Worse(st, stel)) stel = st;
                }
            }
            const auto sensor = static_cast<int16_t>(n);
            SettleFigure(sensor, a, a.figures[kAv8HrAt], av8);
            SettleFigure(sensor, a, a.figures[kStelAt], stel);
            Summarise(a);
        });
    }
    // Each minute also retries any state send that failed since the last one.
    Step(kOutputs, [] { SendStates(true); });
}

AcknowledgeOutcome AcknowledgeAlarmStates(int16_t passwordLevel, const std::string& user) {
    AcknowledgeOutcome outcome;
    if (!Step(kAck, [] { SizeStates(); })) return outcome;
    std::vector<std::string> acknowledged, active;
    {
        // The LogPass lives in this block, so its lines are written before the tags are sent and
        // before the outcome is built.
        const LogPass log;
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            Step(kAck, [&] {
                SensorAlarmRec& a = SensorAlarms[n];
                // A held sensor has no standing alarm, so there is nothing on it to acknowledge.
                if (a.hold != AlarmHold::None) return;
                const auto sensor = static_cast<int16_t>(n);
                for (FigureAlarm& f : a.figures) {
                    // An alarm already acknowledged is listed as still active here; a newly
                    // acknowledged one is listed at the end of the loop, so each active figure
                    // appears once.
                    if (f.state == AlarmState::ActiveAcknowledged) active.push_back(FigureLabel(n, f));
                    if (!Unacknowledged(f.state)) continue;
                    const std::string before = FigureStateName(f);
                    // Active becomes acknowledged and stays until below the limit; returned goes
                    // straight to Normal.
                    f.state = f.state == AlarmState::ActiveUnacknowledged ? AlarmState::ActiveAcknowledged
                                                                          : AlarmState::Normal;
                    // The figure as it is now, named as the alarm named it.
                    FigureCheck now = f.check.figure != AlarmFigure::None ? f.check : f.raised;
                    const std::string after = FigureStateName(f);
                    Log(sensor, now, after,
                        AlarmLogExtra{.event = std::string(alog::kEventAcknowledged), .level = passwordLevel,
                                      .user = user});
                    NoteAudit("Alarm acknowledged", SensorSubject(n) + " " + AlarmFigureName(f.raised.figure), before,
                              after);
                    acknowledged.push_back(FigureLabel(n, f));
                    if (f.state == AlarmState::ActiveAcknowledged) active.push_back(FigureLabel(n, f));
                }
                Summarise(a);
            });
        }
    }
    Step(kOutputs, [] { SendStates(false); });
    outcome.acknowledged = static_cast<int>(acknowledged.size());
    outcome.stillActive = static_cast<int>(active.size());
    // The two lines are joined with CRLF.
    outcome.text = acknowledged.empty() ? std::string("No alarm is waiting for acknowledgement.")
                                        : "Acknowledged: " + ListOf(acknowledged) + ".";
    if (!active.empty())
        outcome.text += "\r\nStill active, until back below the limit: " + ListOf(active) + ".";
    return outcome;
}

namespace {

// Puts a sensor's alarms on hold (shelved until `endUtc`, or out of service: 0) and logs it;
// gives the state before, for the audit entry. The figures start afresh when the hold ends.
std::string BeginHold(int16_t sensor, SensorAlarmRec& a, AlarmHold hold, int64_t endUtc, int16_t passwordLevel,
                      const std::string& user, const std::string& reason, std::string_view event) {
    // Shelving a shelved sensor again reports SHELVED as the state before; otherwise the shown
    // level is used. An out-of-service sensor never gets here.
    const std::string before = a.hold == AlarmHold::Shelved ? HoldStateName(a.hold) : LevelStateName(a.state);
    a.hold = hold;
    a.holdEndUtc = endUtc;
    a.holdLevel = passwordLevel;
    a.holdUser = user;
    a.holdReason = reason;
    // The alarms drop without Below limit lines; EndHold re-raises those still at their limits.
    for (FigureAlarm& f : a.figures)
        f.state = AlarmState::Normal;
    Summarise(a);
    // For out of service the end is 0, which AlarmLogLine writes as "-".
    Log(sensor, {}, HoldStateName(a.hold),
        AlarmLogExtra{.event = std::string(event), .level = passwordLevel, .user = user, .reason = reason,
                      .shelvedUntilUtc = endUtc});
    return before;
}

// Why a sensor's alarms cannot be put on hold now ("" when they can): no such sensor, no
// reason given, or the sensor already out of service (which no shelving may shorten).
std::string HoldRefusal(int16_t sensor, const std::string& reason, const char* noReason, const char* outOfService) {
    if (!ValidSensor(sensor)) return "There is no sensor " + std::to_string(sensor) + ".";
    // A reason made only of spaces, tabs or line breaks counts as no reason.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos) return noReason;
    // A shelved sensor may be shelved again (with a new end) or taken out of service; an
    // out-of-service one may be neither.
    if (SensorAlarms[sensor].hold == AlarmHold::OutOfService) return "Sensor " + std::to_string(sensor) + outOfService;
    return {};
}

// Ends a hold of the kind given, or says why not.
std::string LetGoOfHold(int16_t sensor, AlarmHold hold, const char* notHeld, std::string_view event,
                        int16_t passwordLevel, const std::string& user) {
    std::string refused;
    Step(kHolds, [&] {
        SizeStates();
        // Only a hold of the matching kind ends, so unshelving an out-of-service sensor is
        // refused.
        if (!ValidSensor(sensor) || SensorAlarms[sensor].hold != hold) {
            refused = "Sensor " + std::to_string(sensor) + notHeld;
            return;
        }
        const LogPass log;
        EndHold(sensor, SensorAlarms[sensor], event, passwordLevel, user);
        SaveHolds();
    });
    if (refused.empty()) Step(kOutputs, [] { SendStates(false); });
    return refused;
}

} // namespace

std::string ShelveAlarms(int16_t sensor, int minutes, const std::string& reason, int16_t passwordLevel,
                         const std::string& user) {
    std::string refused;
    Step(kHolds, [&] {
        SizeStates();
        // The allowed range is 1 minute to MaxShelveHours() * 60 minutes. A sensor that does not
        // exist gets its own message in place of the range message.
        if (minutes < 1 || minutes > MaxShelveHours() * 60) {
            refused = "An alarm can be shelved for 1 minute to " + std::to_string(MaxShelveHours()) + " hours.";
            if (!ValidSensor(sensor)) refused = "There is no sensor " + std::to_string(sensor) + ".";
            return;
        }
        refused = HoldRefusal(sensor, reason, "Shelving needs a reason.", " is out of service.");
        if (!refused.empty()) return;
        SensorAlarmRec& a = SensorAlarms[sensor];
        const LogPass log;
        const std::string before = BeginHold(sensor, a, AlarmHold::Shelved,
                                             ReadClock().utc + static_cast<int64_t>(minutes) * 60, passwordLevel,
                                             user, reason, alog::kEventShelved);
        NoteAudit("Alarm shelved", SensorSubject(sensor), before,
                  "until " + LocalStampOf(a.holdEndUtc) + " (" + reason + ")");
        SaveHolds();
    });
    if (refused.empty()) Step(kOutputs, [] { SendStates(false); });
    return refused;
}

std::string UnshelveAlarms(int16_t sensor, int16_t passwordLevel, const std::string& user) {
    return LetGoOfHold(sensor, AlarmHold::Shelved, " is not shelved.", alog::kEventUnshelved, passwordLevel, user);
}

std::string TakeOutOfService(int16_t sensor, const std::string& reason, int16_t passwordLevel,
                             const std::string& user) {
    std::string refused;
    Step(kHolds, [&] {
        SizeStates();
        refused = HoldRefusal(sensor, reason, "Taking a sensor out of service needs a reason.",
                              " is already out of service.");
        if (!refused.empty()) return;
        SensorAlarmRec& a = SensorAlarms[sensor];
        const LogPass log;
        const std::string before =
            BeginHold(sensor, a, AlarmHold::OutOfService, 0, passwordLevel, user, reason, alog::kEventOutOfService);
        NoteAudit("Alarm out of service", SensorSubject(sensor), before, reason);
        SaveHolds();
    });
    if (refused.empty()) Step(kOutputs, [] { SendStates(false); });
    return refused;
}

std::string ReturnToService(int16_t sensor, int16_t passwordLevel, const std::string& user) {
    return LetGoOfHold(sensor, AlarmHold::OutOfService, " is not out of service.", alog::kEventBackInService,
                       passwordLevel, user);
}

std::string AlarmHoldsPath() {
    return ProgramFolder() + "/VelmoraII.alarmholds";
}

// A missing file means nothing is held. A wrong header restores nothing and is reported. Each
// later line runs in its own step, so a damaged line is reported with its number and the rest are
// still restored.
void RestoreAlarmHolds() {
    if (!Step(kHolds, [] { SizeStates(); })) return;
    std::ifstream in(AlarmHoldsPath());
    if (!in) return; // nothing held
    const LogPass log;
    int64_t nowUtc = 0;
    if (!Step(kHolds, [&] { nowUtc = ReadClock().utc; })) return;
    bool ended = false;
    std::string line;
    std::getline(in, line);
    if (line != kHoldsHeader) {
        Step(kHolds, [&] { throw VbError(kErrDeviceIO, AlarmHoldsPath() + " is not a holds file: no hold restored"); });
        return;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        Step(kHolds, [&] {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string field; std::getline(fields, field, '\t');)
                f.push_back(field);
            long n = 0;
            long long end = 0;
            int level = 0;
            size_t used = 0;
            const auto damaged = [&] {
                return VbError(kErrDeviceIO, AlarmHoldsPath() + " line " + std::to_string(number) +
                                                 " is damaged: its hold is not restored");
            };
            if (f.size() != 6 || (f[1] != "S" && f[1] != "O")) throw damaged();
            try {
                // std::stol and its siblings throw invalid_argument or out_of_range, both
                // logic_error, and both become the damaged-line error. The used checks reject
                // trailing text such as "12x".
                n = std::stol(f[0], &used);
                if (used != f[0].size()) throw damaged();
                end = std::stoll(f[2], &used);
                if (used != f[2].size()) throw damaged();
                level = std::stoi(f[3], &used);
                if (used != f[3].size()) throw damaged();
            } catch (const std::logic_error&) {
                throw damaged();
            }
            // Such a line is skipped, and since SaveHolds writes only what SensorAlarms holds, the
            // next save leaves it out.
            if (n < 1 || n > MaxSensorNumber) return; // a sensor no longer there: nothing to hold
            SensorAlarmRec& a = SensorAlarms[n];
            const auto sensor = static_cast<int16_t>(n);
            const bool shelved = f[1] == "S";
            // A user of "-" is read as no user.
            a.holdUser = f[4] == "-" ? "" : f[4];
            a.holdReason = f[5];
            a.holdLevel = static_cast<int16_t>(level);
            // A shelving that has already ended is logged and audited as ended and not restored;
            // ended makes the file be rewritten without it.
            if (shelved && end <= nowUtc) {
                // Its time ran out while the program was not running.
                Log(sensor, {}, std::string(alog::kStateNormal),
                    AlarmLogExtra{.event = std::string(alog::kEventShelvingEnded), .reason = a.holdReason,
                                  .shelvedUntilUtc = end});
                NoteAudit("Alarm shelving ended", SensorSubject(n), "SHELVED (" + a.holdReason + ")", "NORMAL");
                a.holdUser.clear();
                a.holdReason.clear();
                a.holdLevel = 0;
                ended = true;
                return;
            }
            // A restored hold starts with every figure Normal; the Restart line records it
            // together with its user, level, reason and end.
            a.hold = shelved ? AlarmHold::Shelved : AlarmHold::OutOfService;
            a.holdEndUtc = shelved ? end : 0;
            for (FigureAlarm& fig : a.figures)
                fig.state = AlarmState::Normal;
            Summarise(a);
            Log(sensor, {}, HoldStateName(a.hold),
                AlarmLogExtra{.event = std::string(alog::kEventRestart), .level = a.holdLevel, .user = a.holdUser,
                              .reason = a.holdReason, .shelvedUntilUtc = a.holdEndUtc});
        });
    }
    in.close();
    // Rewritten only after the read is closed, and only when a shelving was dropped.
    if (ended) SaveHolds();
}

AlarmState FigureAlarmState(int16_t sensor, AlarmFigure figure) {
    AlarmState state = AlarmState::Normal;
    Step("FigureAlarmState", [&] {
        // Out-of-range sensors and the None figure read as Normal; a hold outranks any figure
        // state.
        if (sensor < 1 || sensor > SensorAlarms.Upper() || figure == AlarmFigure::None) return;
        const SensorAlarmRec& a = SensorAlarms[sensor];
        if (a.hold != AlarmHold::None) {
            state = a.hold == AlarmHold::Shelved ? AlarmState::Shelved : AlarmState::OutOfService;
            return;
        }
        state = a.figures[IndexOf(figure)].state;
    });
    return state;
}

AlarmState SensorAlarmState(int16_t sensor) {
    AlarmState state = AlarmState::Normal;
    Step("SensorAlarmState", [&] {
        if (sensor < 1 || sensor > SensorAlarms.Upper()) return;
        const SensorAlarmRec& a = SensorAlarms[sensor];
        if (a.hold != AlarmHold::None) {
            state = a.hold == AlarmHold::Shelved ? AlarmState::Shelved : AlarmState::OutOfService;
            return;
        }
        // The most urgent figure state wins; with nothing raised, the result stays Normal, and of
        // equal urgencies the first is kept.
        for (const FigureAlarm& f : a.figures)
            if (Urgency(f.state) > Urgency(state)) state = f.state;
    });
    return state;
}

int64_t ShelvingSecondsLeft(int16_t sensor) {
    int64_t left = 0;
    Step("ShelvingSecondsLeft", [&] {
        if (sensor < 1 || sensor > SensorAlarms.Upper()) return;
        const SensorAlarmRec& a = SensorAlarms[sensor];
        if (a.hold != AlarmHold::Shelved) return;
        // Never negative, even when the end has passed and EndShelvings has not yet run.
        left = std::max<int64_t>(0, a.holdEndUtc - ReadClock().utc);
    });
    return left;
}

std::string SensorAlarmNote(int16_t sensor) {
    switch (SensorAlarmState(sensor)) {
    case AlarmState::ActiveUnacknowledged:
        return "Alarm, unacknowledged";
    case AlarmState::ActiveAcknowledged:
        return "Alarm, acknowledged";
    case AlarmState::ReturnedUnacknowledged:
        return "Returned, unacknowledged";
    case AlarmState::Shelved: {
        // Rounded up: "0 min left" would read as over while it is not.
        const int64_t minutes = (ShelvingSecondsLeft(sensor) + 59) / 60;
        const std::string mm = std::to_string(minutes % 60);
        return "Shelved, " + std::to_string(minutes / 60) + " h " + (mm.size() < 2 ? "0" : "") + mm + " min left";
    }
    case AlarmState::OutOfService:
        return "Out of service";
    case AlarmState::Normal:
        break;
    }
    // Warning comes from the summarised state, which is Normal for a held sensor.
    const bool warning = sensor >= 1 && sensor <= SensorAlarms.Upper() &&
                         SensorAlarms[sensor].state == AlarmLevel::Warning;
    return warning ? "Warning" : "";
}

AlarmLevel FigureLevelNow(int16_t sensor, AlarmFigure figure, int8_t shift) {
    AlarmLevel level = AlarmLevel::Normal;
    Step("FigureLevelNow", [&] {
        // The level comes from the current readings for the shift asked; a raised alarm of the
        // figure then overrides it.
        if (sensor < 1 || sensor > std::min<long>(SensorLimits.Upper(), SensorAlarms.Upper())) return;
        const SensorRec& r = Sensors[sensor];
        if (r.Enabled != 1) return;
        const SensorLimitsRec& l = SensorLimits[sensor];
        switch (figure) {
        case AlarmFigure::Ceiling:
            level = LevelOf(r.Current, l.Ceiling, l.ActionLevel);
            break;
        case AlarmFigure::Av8Hr:
            level = LevelOf(r.Av8Hr[shift], l.Av8Hr, l.ActionLevel);
            break;
        case AlarmFigure::Stel:
            level = LevelOf(r.Stel[shift][0], l.Stel, l.ActionLevel);
            break;
        case AlarmFigure::Low:
            if (!r.ReadFailing) level = LowLevelOf(r.Current, l.LowLimit, l.LowActionLevel);
            break;
        case AlarmFigure::None:
            return;
        }
        const SensorAlarmRec& a = SensorAlarms[sensor];
        if (a.hold != AlarmHold::None) return;
        const FigureAlarm& f = a.figures[IndexOf(figure)];
        // A raised alarm counts when it has no shift (ceiling, low) or was raised in this shift.
        // For example, a STEL alarm raised in shift 2 whose value has fallen shows Alarm for shift
        // 2, while shift 1 shows its own level.
        if (Raised(f.state) && (f.raised.shift == 0 || f.raised.shift == shift)) level = AlarmLevel::Alarm;
    });
    return level;
}

int SensorsInAlarm() {
    int count = 0;
    for (long n = 1; n <= SensorAlarms.Upper(); ++n)
        count += SensorAlarms[n].state == AlarmLevel::Alarm ? 1 : 0;
    return count;
}

AlarmCounts CountAlarms() {
    AlarmCounts c;
    Step("CountAlarms", [&] {
        const long last = std::min<long>(SensorAlarms.Upper(), MaxSensorNumber);
        for (long n = 1; n <= last; ++n) {
            const SensorAlarmRec& a = SensorAlarms[n];
            if (a.hold == AlarmHold::Shelved) ++c.shelved;
            if (a.hold == AlarmHold::OutOfService) ++c.outOfService;
            if (a.hold != AlarmHold::None) continue;
            for (const FigureAlarm& f : a.figures) {
                // Active counts active figures only, not returned ones; unacknowledged counts both
                // waiting states. A returned, unacknowledged figure therefore adds to the second
                // count only.
                c.active += f.state == AlarmState::ActiveUnacknowledged || f.state == AlarmState::ActiveAcknowledged;
                c.unacknowledged += Unacknowledged(f.state);
            }
        }
    });
    return c;
}

// Zero counts are left out, so all zeros give an empty text; brief uses the short words.
std::string AlarmCountsText(const AlarmCounts& counts, bool brief) {
    std::string text;
    const auto add = [&](int count, const char* what) {
        if (count == 0) return;
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    };
    add(counts.active, "active");
    add(counts.unacknowledged, brief ? "unack." : "unacknowledged");
    add(counts.shelved, "shelved");
    add(counts.outOfService, brief ? "OOS" : "out of service");
    return text;
}

std::string AlarmStatusText() {
    std::string text;
    Step("AlarmStatusText", [&] {
        const long last = std::min<long>(SensorAlarms.Upper(), MaxSensorNumber);
        for (long n = 1; n <= last; ++n) {
            const SensorAlarmRec& a = SensorAlarms[n];
            if (a.state != AlarmLevel::Alarm) continue;
            if (!text.empty()) text += "; ";
            // The figures come from the alarm's cause, the value that raised it; a low alarm reads
            // as at or below its limit and every other figure as at or above.
            const bool low = a.cause.figure == AlarmFigure::Low;
            text += "ALARM: " + std::to_string(n) + "/ " + Sensors[n].Name + " " + AlarmFigureName(a.cause.figure) +
                    " " + FormatValue(a.cause.value) + AddUnits() + (low ? " \u2264 " : " \u2265 ") +
                    FormatValue(a.cause.limit);
        }
    });
    return text;
}

std::string AlarmFigureName(AlarmFigure f) {
    switch (f) {
    case AlarmFigure::Ceiling:
        return std::string(alog::kFigureCeiling);
    case AlarmFigure::Av8Hr:
        return std::string(alog::kFigureAv8Hr);
    case AlarmFigure::Stel:
        return std::string(alog::kFigureStel);
    case AlarmFigure::Low:
        return std::string(alog::kFigureLow);
    case AlarmFigure::None:
        break;
    }
    return std::string(alog::kNone);
}

std::string AlarmLogPath() {
    return ProgramFolder() + "/VelmoraII.alarms";
}

// Builds the 13 fields in alarm_log's order. No figure writes "-" for value and limit, shift 0
// writes "-", a level below 0 writes "-", and a shelving end of 0 writes "-".
std::string AlarmLogLine(double when, int16_t sensor, const FigureCheck& figure, const std::string& state,
                         int utcOffsetSeconds, const AlarmLogExtra& extra) {
    const std::string stamp = IsoStampWithOffset(when, utcOffsetSeconds);
    const bool none = figure.figure == AlarmFigure::None;
    std::string name;
    // The name is read inside a step, so a name that cannot be read leaves the field empty and the
    // line is still written.
    Step(kLog, [&] { name = alog::CleanField(Sensors[sensor].Name); });
    std::string until(alog::kNone);
    if (extra.shelvedUntilUtc != 0) Step(kLog, [&] { until = LocalStampOf(extra.shelvedUntilUtc); });
    return stamp + '\t' + std::to_string(sensor) + '\t' + name + '\t' +
           (figure.shift > 0 ? "Shift " + std::to_string(figure.shift) : std::string("-")) + '\t' +
           AlarmFigureName(figure.figure) + '\t' + (none ? "-" : FormatValue(figure.value)) + '\t' +
           (none ? "-" : FormatValue(figure.limit)) + '\t' + state + '\t' + alog::OptionalField(extra.event) + '\t' +
           (extra.level < 0 ? std::string(alog::kNone) : std::to_string(extra.level)) + '\t' +
           alog::OptionalField(extra.user) + '\t' + alog::OptionalField(extra.reason) + '\t' + until;
}

// Drops every sensor's state and any log lines not yet written; the holds file on disk stays as it
// is.
void ResetAlarms() {
    SensorAlarms = CheckedVector<SensorAlarmRec>{};
    g_pending = PendingLog{};
}

} // namespace velmora
