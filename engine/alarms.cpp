#include "engine/alarms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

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

CheckedVector<SensorAlarmRec> SensorAlarms;

namespace {

constexpr const char* kScan = "Alarms_Scan";
constexpr const char* kMinute = "Alarms_Minute";
constexpr const char* kOutputs = "Alarm_Outputs";
constexpr const char* kLog = "Alarm_Log";
constexpr const char* kAck = "AcknowledgeAlarms";

// Limits and states follow the sensor count; both only allocate when it changes.
void SizeStates() {
    SizeLimits();
    if (SensorAlarms.Upper() != MaxSensorNumber) SensorAlarms.Redim(MaxSensorNumber);
}

FigureCheck Check(AlarmFigure figure, int8_t shift, float value, float limit, int16_t actionLevel) {
    FigureCheck c;
    if (!(limit > 0)) return c;
    c.figure = figure;
    c.shift = shift;
    c.value = value;
    c.limit = limit;
    c.level = LevelOf(value, limit, actionLevel);
    c.ratio = value / limit;
    return c;
}

// Whether `a` is the figure to name rather than `b`: the higher level, then the nearer
// to its limit; a figure without a limit never is.
bool Worse(const FigureCheck& a, const FigureCheck& b) {
    if (a.figure == AlarmFigure::None) return false;
    if (b.figure == AlarmFigure::None) return true;
    if (a.level != b.level) return a.level > b.level;
    return a.ratio > b.ratio;
}

const FigureCheck& WorstOf(const SensorAlarmRec& a) {
    return Worse(a.shifts, a.ceiling) ? a.shifts : a.ceiling;
}

std::string FigureName(AlarmFigure f) {
    switch (f) {
    case AlarmFigure::Ceiling:
        return std::string(alarm_log::kFigureCeiling);
    case AlarmFigure::Av8Hr:
        return std::string(alarm_log::kFigureAv8Hr);
    case AlarmFigure::Stel:
        return std::string(alarm_log::kFigureStel);
    case AlarmFigure::None:
        break;
    }
    return std::string(alarm_log::kNone);
}

std::string StateName(AlarmLevel level) {
    switch (level) {
    case AlarmLevel::Normal:
        return std::string(alarm_log::kStateNormal);
    case AlarmLevel::Warning:
        return std::string(alarm_log::kStateWarning);
    case AlarmLevel::Alarm:
        return std::string(alarm_log::kStateAlarm);
    }
    return "";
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
PendingLog g_pending;

// Appends the lines and pushes them to the disk before going on: a log that loses its
// last lines when the program is killed would lose exactly the ones that matter. One
// write per pass, so a whole site going into alarm at once costs one disk flush, not one
// per sensor. A write that fails part way is taken back to the file's old end, so no half
// line is left for the next write to run into; a file that ends in half a line anyway
// (the program killed mid-write, a take-back that failed) gets a line break first.
void AppendLogLines(const std::string& lines) {
    const int fd = ::open(AlarmLogPath().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw VbError(errno == ENOSPC ? kErrDiskFull : kErrPathFileAccess);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    const off_t oldEnd = ok ? st.st_size : 0;
    int error = 0;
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
    if (ok && oldEnd > 0 && ::pread(fd, &last, 1, oldEnd - 1) == 1 && last != '\n') writeAll("\n", 1);
    writeAll(lines.data(), lines.size());
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok && ::ftruncate(fd, oldEnd) == 0) ::fsync(fd);
    ::close(fd);
    if (!ok) throw VbError(error == ENOSPC || error == EDQUOT ? kErrDiskFull : kErrDeviceIO);
}

void WritePending() {
    if (g_pending.count == 0 && g_pending.dropped == 0) return;
    try {
        if (g_pending.count > 0) AppendLogLines(g_pending.lines);
    } catch (...) {
        // The lines wait for the next pass. Reported when the outage starts: a write is
        // tried every scan, and each failure of the same outage is no news.
        const VbError e = CurrentError();
        if (!std::exchange(g_pending.failing, true)) ReportError(kLog, e);
        return;
    }
    g_pending.lines.clear();
    g_pending.count = 0;
    if (g_pending.dropped > 0) {
        const size_t dropped = std::exchange(g_pending.dropped, 0);
        Step(kLog, [&] {
            Reporter().Report(ErrorText(kLog, kErrDiskFull,
                                        std::to_string(dropped) + " alarm log lines lost: the log could not be "
                                        "written and more changes came than can wait"));
        });
    }
    if (std::exchange(g_pending.failing, false)) {
        Step(kLog, [] { Reporter().Note(std::string(kLog) + ", the alarm log is written again"); });
    }
}

// Collects the log lines of one pass and writes them, with any left from before, when
// the pass ends.
class LogPass {
  public:
    LogPass() { g_pending.offsetFor = -1; }
    ~LogPass() { WritePending(); }
    LogPass(const LogPass&) = delete;
    LogPass& operator=(const LogPass&) = delete;
};

void Log(int16_t sensor, const FigureCheck& figure, const std::string& state) {
    Step(kLog, [&] {
        if (g_pending.count >= kMaxPendingAlarmLogLines) {
            ++g_pending.dropped;
            return;
        }
        // A pass logs all its changes at one time: the offset is worked out once for it.
        const double when = Now();
        if (when != g_pending.offsetFor) {
            g_pending.offset = LiveUtcOffset(when);
            g_pending.offsetFor = when;
        }
        g_pending.lines += AlarmLogLine(when, sensor, figure, state, g_pending.offset);
        g_pending.lines += '\n';
        ++g_pending.count;
    });
}

// Takes the figures just checked into the sensor's state; a change is logged.
void Settle(int16_t sensor, SensorAlarmRec& a) {
    const FigureCheck& worst = WorstOf(a);
    if (worst.level == AlarmLevel::Alarm) a.latched = true;
    // A latched alarm keeps naming the last figure that was at or above its limit.
    if (!a.latched || worst.level == AlarmLevel::Alarm) a.cause = worst;
    const AlarmLevel next = a.latched ? AlarmLevel::Alarm : worst.level;
    if (next == a.state) return;
    a.state = next;
    Log(sensor, a.cause, StateName(next));
}

// The figure's value now, for the acknowledgement line.
float ValueNow(int16_t sensor, const SensorAlarmRec& a, const FigureCheck& f) {
    const SensorRec& r = Sensors[sensor];
    switch (f.figure) {
    case AlarmFigure::Av8Hr:
        return r.Av8Hr[f.shift];
    case AlarmFigure::Stel:
        return r.Stel[f.shift][0];
    case AlarmFigure::Ceiling:
        return a.ceiling.value;
    case AlarmFigure::None:
        break;
    }
    return f.value;
}

void Alarm_Outputs() {
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kOutputs, [&] {
            const int32_t tag = SensorLimits[n].AlarmTag;
            if (!IsInputTag(tag)) return;
            Tags().SetTagReading(InputTagIndex(tag), static_cast<float>(SensorAlarms[n].state));
        });
    }
}

} // namespace

AlarmLevel LevelOf(float value, float limit, int16_t actionLevel) {
    if (!(limit > 0)) return AlarmLevel::Normal;
    if (value >= limit) return AlarmLevel::Alarm;
    // In double, so that 80 % of 10 is 8 and not a hair above it.
    if (actionLevel > 0 && static_cast<double>(value) >= static_cast<double>(limit) * actionLevel / 100.0)
        return AlarmLevel::Warning;
    return AlarmLevel::Normal;
}

void Alarms_Scan() {
    if (!Step(kScan, [] { SizeStates(); })) return;
    const LogPass log;
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kScan, [&] {
            const SensorRec& r = Sensors[n];
            const SensorLimitsRec& l = SensorLimits[n];
            SensorAlarmRec& a = SensorAlarms[n];
            if (r.Enabled == 1) {
                a.ceiling = Check(AlarmFigure::Ceiling, 0, r.Current, l.Ceiling, l.ActionLevel);
            } else {
                a.ceiling = {};
                a.shifts = {};
            }
            Settle(static_cast<int16_t>(n), a);
        });
    }
}

void Alarms_Minute() {
    if (!Step(kMinute, [] { SizeStates(); })) return;
    bool running[5] = {};
    for (long s = 1; s <= 4; ++s)
        Step(kMinute, [&] { running[s] = Shifts[s].Running == 1; });
    const LogPass log;
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kMinute, [&] {
            const SensorRec& r = Sensors[n];
            const SensorLimitsRec& l = SensorLimits[n];
            SensorAlarmRec& a = SensorAlarms[n];
            FigureCheck worst;
            if (r.Enabled == 1) {
                for (int8_t s = 1; s <= 4; ++s) {
                    if (!running[s]) continue;
                    const FigureCheck av = Check(AlarmFigure::Av8Hr, s, r.Av8Hr[s], l.Av8Hr, l.ActionLevel);
                    if (Worse(av, worst)) worst = av;
                    const FigureCheck stel = Check(AlarmFigure::Stel, s, r.Stel[s][0], l.Stel, l.ActionLevel);
                    if (Worse(stel, worst)) worst = stel;
                }
            } else {
                a.ceiling = {};
            }
            a.shifts = worst;
            Settle(static_cast<int16_t>(n), a);
        });
    }
    Alarm_Outputs();
}

int AcknowledgeAlarmStates(int16_t passwordLevel) {
    int cleared = 0;
    if (!Step(kAck, [] { SizeStates(); })) return 0;
    const std::string ack = "ACKNOWLEDGED (Level " + std::to_string(passwordLevel) + ")";
    const LogPass log;
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        Step(kAck, [&] {
            SensorAlarmRec& a = SensorAlarms[n];
            if (!a.latched) return;
            const FigureCheck& worst = WorstOf(a);
            if (worst.level == AlarmLevel::Alarm) return;
            const auto sensor = static_cast<int16_t>(n);
            FigureCheck acknowledged = a.cause;
            acknowledged.value = ValueNow(sensor, a, a.cause);
            a.latched = false;
            ++cleared;
            Log(sensor, acknowledged, ack);
            NoteAudit("Alarm acknowledged", "Sensor " + std::to_string(n) + " \"" + Sensors[n].Name + "\"",
                      StateName(acknowledged.level), StateName(worst.level));
            a.cause = worst;
            a.state = worst.level;
            Log(sensor, worst, StateName(worst.level));
        });
    }
    return cleared;
}

AlarmLevel FigureLevelNow(int16_t sensor, AlarmFigure figure, int8_t shift) {
    AlarmLevel level = AlarmLevel::Normal;
    Step("FigureLevelNow", [&] {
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
        case AlarmFigure::None:
            return;
        }
        const SensorAlarmRec& a = SensorAlarms[sensor];
        if (a.latched && a.cause.figure == figure && (figure == AlarmFigure::Ceiling || a.cause.shift == shift))
            level = AlarmLevel::Alarm;
    });
    return level;
}

int SensorsInAlarm() {
    int count = 0;
    for (long n = 1; n <= SensorAlarms.Upper(); ++n)
        count += SensorAlarms[n].state == AlarmLevel::Alarm ? 1 : 0;
    return count;
}

std::string AlarmStatusText() {
    std::string text;
    Step("AlarmStatusText", [&] {
        const long last = std::min<long>(SensorAlarms.Upper(), MaxSensorNumber);
        for (long n = 1; n <= last; ++n) {
            const SensorAlarmRec& a = SensorAlarms[n];
            if (a.state != AlarmLevel::Alarm) continue;
            if (!text.empty()) text += "; ";
            text += "ALARM: " + std::to_string(n) + "/ " + Sensors[n].Name + " " + FigureName(a.cause.figure) +
                    " " + FormatValue(a.cause.value) + AddUnits() + " \u2265 " + FormatValue(a.cause.limit);
        }
    });
    return text;
}

std::string AlarmLogPath() {
    return ProgramFolder() + "/VelmoraII.alarms";
}

std::string AlarmLogLine(double when, int16_t sensor, const FigureCheck& figure, const std::string& state,
                         int utcOffsetSeconds) {
    const std::string stamp = IsoStampWithOffset(when, utcOffsetSeconds);
    const bool none = figure.figure == AlarmFigure::None;
    std::string name;
    Step(kLog, [&] { name = alarm_log::CleanField(Sensors[sensor].Name); });
    return stamp + '\t' + std::to_string(sensor) + '\t' + name + '\t' +
           (figure.shift > 0 ? "Shift " + std::to_string(figure.shift) : std::string("-")) + '\t' +
           FigureName(figure.figure) + '\t' + (none ? "-" : FormatValue(figure.value)) + '\t' +
           (none ? "-" : FormatValue(figure.limit)) + '\t' + state;
}

void ResetAlarms() {
    SensorAlarms = CheckedVector<SensorAlarmRec>{};
    g_pending = PendingLog{};
}

} // namespace velmora
