/*
 * Indexes a tab-separated alarm log without keeping its text in memory. Load and Parse wrap a file
 * or a string in a Source. Index reads it in blocks, checks each line's fields, keeps one entry
 * per valid line (file offset, length, instant, sensor, shift, figure, state) and counts damaged
 * lines, then sorts the entries by instant and marks where each alarm opens and ends. Select
 * filters entries by range, sensor and state, reading line text back through ForEachLine only for
 * a text filter. ComputeAlarmFigures and FindFloods derive rates, floods, standing and chattering
 * alarms from the entries, and the text functions turn these and the lines into report lines.
 */
#include "views/alarm_history.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/alarm_log.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"

namespace velmora {

namespace {

namespace alog = alarm_log;

// The texts the alarm log is written with, in the order of AlarmLogState and the figure numbers.
constexpr std::array<std::string_view, kAlarmLogStateCount - 1> kStateTexts = {
    alog::kStateNormal,   alog::kStateWarning,      alog::kStateAlarm,        alog::kStateAlarmAcknowledged,
    alog::kStateReturnedUnacknowledged, alog::kStateShelved, alog::kStateOutOfService};
// A state that is this prefix, then one digit, then ")" is an acknowledged state of an older line;
// ParseState takes the digit as its level.
constexpr std::string_view kOlderAcknowledged = alog::kOldAcknowledgedPrefix;
// Only these texts, or the none text, pass KnownEvent for a 13-field line.
constexpr std::array<std::string_view, 11> kEventTexts = {
    alog::kEventLimitReached, alog::kEventBelowLimit,     alog::kEventWarning,        alog::kEventWarningEnded,
    alog::kEventAcknowledged, alog::kEventShelved,        alog::kEventUnshelved,      alog::kEventShelvingEnded,
    alog::kEventOutOfService, alog::kEventBackInService,  alog::kEventRestart};
constexpr std::array<std::string_view, 4> kFigureTexts = {alog::kFigureCeiling, alog::kFigureAv8Hr, alog::kFigureStel,
                                                          alog::kFigureLow};

// The field numbers read here must be those the log is written with; differing constants stop the
// build instead of reading the wrong columns.
static_assert(kFieldTime == alog::kTime && kFieldSensor == alog::kSensor && kFieldName == alog::kName &&
              kFieldShift == alog::kShift && kFieldFigure == alog::kFigure && kFieldValue == alog::kValue &&
              kFieldLimit == alog::kLimit && kFieldState == alog::kState && kFieldEvent == alog::kEvent &&
              kFieldLevel == alog::kLevel && kFieldUser == alog::kUser && kFieldReason == alog::kReason &&
              kFieldShelvedUntil == alog::kShelvedUntil && kAlarmLogFieldCount == alog::kFieldCount);

// The same sentinel marks an alarm with no end entry and, inside Index, an alarm not standing.
constexpr uint32_t kNoEntry = AlarmHistory::kStillActive;

// Reads exactly n decimal digits at `at`. It fails when the text is too short or any character is
// not a digit, so signs and spaces are rejected.
bool Digits(std::string_view s, size_t at, size_t n, int& value) {
    if (at + n > s.size()) return false;
    value = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = s[at + k];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end of the year, so January and
    // February belong to the year before.
    y -= m <= 2;
    // era is a 400-year cycle; subtracting 399 makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, e.g. March 1 gives (153 * 0 + 2) / 5 + 1 - 1 = 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The final subtraction shifts the count so that 1970-01-01 gives 0.
    return era * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// "2026-10-25T02:10:00+02:00" (or "...Z"): the instant and the offset.
bool ParseStamp(std::string_view s, int64_t& utc, int32_t& offset) {
    int y, mo, d, h, mi, se;
    // The fixed separator positions need at least 20 characters; the digit checks below then
    // reject anything else at the other positions.
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se))
        return false;
    // The date is checked against the calendar, so 2026-02-29, hour 24 or a seconds value of 60
    // fail.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) return false;
    if (s.size() == 20 && s[19] == 'Z') {
        offset = 0;
    } else {
        int oh, om;
        // Only a full sign, hh, colon, mm suffix (25 characters in all) is accepted, with hours up
        // to 14.
        if (s.size() != 25 || (s[19] != '+' && s[19] != '-') || s[22] != ':' || !Digits(s, 20, 2, oh) ||
            !Digits(s, 23, 2, om) || oh > 14 || om > 59)
            return false;
        // E.g. "-05:30" gives -19800 seconds.
        offset = (oh * 3600 + om * 60) * (s[19] == '-' ? -1 : 1);
    }
    // Local time minus the offset is UTC: 02:10:00 at +02:00 is 00:10:00 UTC.
    utc = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset;
    return true;
}

bool ParseSensor(std::string_view s, int32_t& sensor) {
    // At most 6 digits keeps the value within int before the range check; 0 and anything above
    // 65535 fail.
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    if (!Digits(s, 0, s.size(), v) || v < 1 || v > UINT16_MAX) return false;
    sensor = v;
    return true;
}

bool ParseShift(std::string_view s, int8_t& shift) {
    if (s == alog::kNone) {
        shift = 0;
        return true;
    }
    // Only "Shift 1" to "Shift 9" are accepted, with a single digit.
    if (s.size() != 7 || s.substr(0, 6) != "Shift " || s[6] < '1' || s[6] > '9') return false;
    shift = static_cast<int8_t>(s[6] - '0');
    return true;
}

// 0 for "-", 1.. for the figures; -1 for a figure this program never names.
int FigureIndex(std::string_view s) {
    if (s == alog::kNone) return 0;
    for (size_t k = 0; k < kFigureTexts.size(); ++k)
        if (s == kFigureTexts[k]) return static_cast<int>(k) + 1;
    return -1;
}

bool ParseState(std::string_view s, AlarmLogState& state, int8_t& level) {
    for (size_t k = 0; k < kStateTexts.size(); ++k) {
        if (s == kStateTexts[k]) {
            // A text's position in kStateTexts becomes the enum value.
            state = static_cast<AlarmLogState>(k);
            return true;
        }
    }
    // E.g. the prefix followed by "2)" gives AcknowledgedOlder at level 2. level is written only
    // on this path; otherwise it keeps the caller's value.
    if (s.size() == kOlderAcknowledged.size() + 2 && s.substr(0, kOlderAcknowledged.size()) == kOlderAcknowledged &&
        s.back() == ')' && s[kOlderAcknowledged.size()] >= '0' && s[kOlderAcknowledged.size()] <= '9') {
        state = AlarmLogState::AcknowledgedOlder;
        level = static_cast<int8_t>(s[kOlderAcknowledged.size()] - '0');
        return true;
    }
    return false;
}

bool KnownEvent(std::string_view s) {
    if (s == alog::kNone) return true;
    return std::any_of(kEventTexts.begin(), kEventTexts.end(), [&](std::string_view e) { return s == e; });
}

bool Active(AlarmLogState s) {
    // Only these two states mean an alarm is standing; any other state ends it.
    return s == AlarmLogState::Alarm || s == AlarmLogState::AlarmAcknowledged;
}

// The alarm a line belongs to: sensor + figure + shift; an older line's is its sensor's.
uint64_t AlarmKey(const AlarmHistoryEntry& e) {
    // All older lines of a sensor share one key whose low 16 bits are all ones. The small shift
    // and figure values the parsers accept cannot form that value.
    if (e.older) return static_cast<uint64_t>(e.sensor) << 16 | 0xffffu;
    // E.g. sensor 2, figure 3, shift 1 gives 0x20301.
    return static_cast<uint64_t>(e.sensor) << 16 | static_cast<uint64_t>(e.figure) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(e.shift));
}

// Case-insensitive (ASCII) equality and hash for the text filter's searcher.
struct FoldEqual {
    bool operator()(char a, char b) const {
        const auto fa = static_cast<unsigned char>(a), fb = static_cast<unsigned char>(b);
        // Only ASCII A to Z are folded (bit 0x20 makes them lower case); every other byte,
        // including the bytes of UTF-8 letters, compares as it is.
        return (fa >= 'A' && fa <= 'Z' ? fa | 0x20 : fa) == (fb >= 'A' && fb <= 'Z' ? fb | 0x20 : fb);
    }
};
struct FoldHash {
    size_t operator()(char a) const {
        const auto fa = static_cast<unsigned char>(a);
        // The hash folds exactly as FoldEqual does, so letters equal after folding hash alike, as
        // the searcher requires.
        return fa >= 'A' && fa <= 'Z' ? fa | 0x20u : fa;
    }
};

// The local time of a real instant as the window shows it: "2026-10-25 02:10:00 +02:00".
std::string InstantText(int64_t utc) {
    // UtcOffsetAt gives minutes, hence the * 60 for the seconds OffsetText takes, as LocalText
    // passes them.
    return FormatDate(LocalDateAt(utc), "yyyy-mm-dd hh:nn:ss") + " " + OffsetText(UtcOffsetAt(utc) * 60, true);
}

std::string Duration(int64_t seconds) {
    // Leftover seconds are dropped: 3725 s gives "1 h 2 min", and 300 s gives "5 min".
    const int64_t minutes = seconds / 60;
    std::string text;
    if (minutes >= 60) text = std::to_string(minutes / 60) + " h ";
    return text + std::to_string(minutes % 60) + " min";
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

const char* AlarmLogStateText(AlarmLogState state) {
    // Older acknowledged states all show as this plain word, whatever level they carry.
    if (state == AlarmLogState::AcknowledgedOlder) return "ACKNOWLEDGED";
    return kStateTexts[static_cast<size_t>(state)].data(); // the constants are whole literals
}

AlarmRange RangeOfLocalDays(double firstDay, double lastDay) {
    // Fractions of a day are dropped and the end is the midnight after the last day, so the same
    // day given twice covers that whole day.
    return {UtcOfLocal(std::floor(firstDay)), UtcOfLocal(std::floor(lastDay) + 1)};
}

// The index and the text readers reach the log only through Size and ReadAt, whether it is a file
// or a string.
class AlarmHistory::Source {
  public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Exactly `size` bytes from `from` into `out`; false when they are not all there.
    virtual bool ReadAt(uint64_t from, size_t size, char* out) const = 0;
};

namespace {

class TextSource final : public AlarmHistory::Source {
  public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    uint64_t Size() const override { return text_.size(); }
    bool ReadAt(uint64_t from, size_t size, char* out) const override {
        // size is compared against what is left after from, so from + size is never computed and
        // cannot overflow.
        if (from > text_.size() || size > text_.size() - from) return false;
        std::memcpy(out, text_.data() + from, size);
        return true;
    }

  private:
    std::string text_;
};

class FileSource final : public AlarmHistory::Source {
  public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    // The source owns the descriptor and closes it; copies are deleted, so it is closed once.
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t from, size_t size, char* out) const override {
        for (size_t done = 0; done < size;) {
            // pread reads at an explicit offset without moving a shared file position; short reads
            // loop until all `size` bytes are in.
            const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(from + done));
            if (n < 0 && errno == EINTR) continue;
            // End of file (0), or any error other than EINTR, means the bytes are not all there.
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

  private:
    int fd_;
    uint64_t size_;
};

constexpr size_t kBlock = 1 << 20;        // bytes read at a time
constexpr size_t kLongestLine = 0xffff;   // a longer line is damaged
constexpr size_t kLinesPerBlock = 4096;   // lines read back at a time
constexpr uint64_t kWidestRead = 8 << 20; // lines further apart are read one by one

// Splits a line into its fields: where each starts, and the count (more than 13: 14).
size_t SplitFields(std::string_view line, std::array<uint32_t, kAlarmLogFieldCount + 1>& at) {
    // Field k runs from at[k] to the tab at at[k + 1] - 1. Slots for fields that are not there get
    // line.size() + 1, so FieldOf returns empty for them.
    size_t fields = 1;
    at[0] = 0;
    const char* const start = line.data();
    const char* const end = start + line.size();
    for (const char* p = start; (p = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(end - p))));
         ++p) {
        // A tab found when 13 fields are already counted means a 14th field, so the scan stops and
        // returns 14.
        if (fields == kAlarmLogFieldCount) return fields + 1;
        at[fields++] = static_cast<uint32_t>(p - start + 1);
    }
    // The end of the last field and every unused slot are line.size() + 1, as if a tab followed
    // the line. E.g. "a\tbc" gives 0, 2, then 5 for the rest, so field 1 is "bc".
    for (size_t k = fields; k <= kAlarmLogFieldCount; ++k) at[k] = static_cast<uint32_t>(line.size() + 1);
    return fields;
}

std::string_view FieldOf(std::string_view line, const std::array<uint32_t, kAlarmLogFieldCount + 1>& at, size_t k) {
    if (at[k] >= line.size() + 1) return {};
    return line.substr(at[k], at[k + 1] - 1 - at[k]);
}

// "2026-10-25 02:10:00 +02:00" of a real instant seen at UTC offset `offsetSeconds`.
std::string LocalText(int64_t utc, int offsetSeconds) {
    const int64_t local = utc + offsetSeconds;
    // Floor division, so a local instant before 1970 still leaves secs in 0 to 86399.
    const int64_t days = (local >= 0 ? local : local - 86399) / 86400;
    const int64_t secs = local - days * 86400;
    // The whole days plus the fraction of a day form the date value FormatDate takes.
    const double date = 25569.0 + static_cast<double>(days) + static_cast<double>(secs) / 86400.0;
    return FormatDate(date, "yyyy-mm-dd hh:nn:ss") + " " + OffsetText(offsetSeconds, true);
}

} // namespace

std::string_view AlarmLogText::Field(AlarmLogField field) const {
    std::array<uint32_t, kAlarmLogFieldCount + 1> at{};
    // A line with more than 13 fields gives empty for every field, as Index counts it damaged.
    if (line_.empty() || SplitFields(line_, at) > kAlarmLogFieldCount) return {};
    return FieldOf(line_, at, field);
}

AlarmHistory AlarmHistory::Load(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing log is an empty history; any other failure to open raises.
        if (errno == ENOENT) return AlarmHistory{};
        throw VbError(kErrPathFileAccess, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        throw VbError(kErrDeviceIO, path);
    }
    AlarmHistory h;
    // The source owns fd, so it is closed when the last AlarmHistory sharing the source is
    // destroyed.
    h.source_ = std::make_shared<FileSource>(fd, static_cast<uint64_t>(st.st_size));
    h.Index();
    return h;
}

AlarmHistory AlarmHistory::Parse(std::string text) {
    AlarmHistory h;
    h.source_ = std::make_shared<TextSource>(std::move(text));
    h.Index();
    return h;
}

bool AlarmHistory::ReadAt(uint64_t from, size_t size, std::string& out) const {
    out.resize(size);
    // On failure out is left empty, so a caller that ignores the result sees an empty line.
    if (!source_ || !source_->ReadAt(from, size, out.data())) {
        out.clear();
        return false;
    }
    return true;
}

void AlarmHistory::Index() {
    const uint64_t size = source_->Size();
    // The reserve assumes about one entry per 100 bytes.
    entries_.reserve(static_cast<size_t>(size / 100 + 1));
    uint32_t lineNo = 0;
    const auto damaged = [&](const std::string& why) {
        // Only the first damaged line's number and reason are kept; the later ones are counted.
        if (damage_.lines++ == 0) {
            damage_.firstLine = lineNo;
            damage_.firstWhy = why;
        }
    };
    const auto parse = [&](std::string_view line, uint64_t begin) {
        ++lineNo;
        // A carriage return before the line feed is dropped, so CRLF files parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return; // an empty line holds nothing
        // The entry stores its length in 16 bits, so a line of kLongestLine bytes or more is
        // damaged.
        if (line.size() >= kLongestLine) {
            damaged("a line too long");
            return;
        }
        std::array<uint32_t, kAlarmLogFieldCount + 1> at{};
        const size_t fields = SplitFields(line, at);
        // 8 fields make an older line and 13 a current one. Any other count is damaged, with the
        // count as its reason, e.g. "9 fields".
        if (fields != 8 && fields != kAlarmLogFieldCount) {
            damaged(fields > kAlarmLogFieldCount ? "more than 13 fields" : std::to_string(fields) + " fields");
            return;
        }
        AlarmHistoryEntry e;
        e.begin = begin;
        e.lineNo = lineNo;
        e.length = static_cast<uint16_t>(line.size());
        e.older = fields == 8;
        const auto field = [&](size_t k) { return FieldOf(line, at, k); };
        int32_t offset = 0, sensor = 0;
        int figure = 0;
        // Checks run in field order and stop at the first failure, which gives the reason. Older
        // lines skip the event, level and shelving checks because they have no such fields.
        if (!ParseStamp(field(kFieldTime), e.utc, offset)) {
            damaged("its time");
        } else if (!ParseSensor(field(kFieldSensor), sensor)) {
            damaged("its sensor number");
        } else if (!ParseShift(field(kFieldShift), e.shift)) {
            damaged("its shift");
        } else if ((figure = FigureIndex(field(kFieldFigure))) < 0) {
            damaged("its figure");
        } else if (!ParseState(field(kFieldState), e.state, e.level)) {
            damaged("its state");
        } else if (!e.older && !KnownEvent(field(kFieldEvent))) {
            damaged("its event");
        } else if (!e.older && field(kFieldLevel) != alog::kNone &&
                   (field(kFieldLevel).size() != 1 || field(kFieldLevel)[0] < '0' || field(kFieldLevel)[0] > '3')) {
            damaged("its password level");
        } else {
            // The end of shelving is only checked for its form; its value is not stored.
            int64_t until = 0;
            int32_t untilOffset = 0;
            if (!e.older && field(kFieldShelvedUntil) != alog::kNone &&
                !ParseStamp(field(kFieldShelvedUntil), until, untilOffset)) {
                damaged("its end of shelving");
                return;
            }
            if (!e.older && field(kFieldLevel) != alog::kNone) e.level = static_cast<int8_t>(field(kFieldLevel)[0] - '0');
            // The offset is kept in minutes to fit 16 bits; the largest accepted, 14:59, is 899
            // minutes.
            e.offset = static_cast<int16_t>(offset / 60);
            e.sensor = static_cast<uint16_t>(sensor);
            e.figure = static_cast<uint8_t>(figure);
            entries_.push_back(e);
            const std::string_view name = field(kFieldName);
            if (names_.size() <= e.sensor) names_.resize(e.sensor + 1u);
            // The name of a sensor's latest line in file order wins; it is assigned only when it
            // differs.
            if (names_[e.sensor] != name) names_[e.sensor].assign(name);
            if (seen_.size() <= e.sensor) seen_.resize(e.sensor + 1u, 0);
            // seen_ marks sensor numbers that occur at all, since a logged name can be empty.
            seen_[e.sensor] = 1;
        }
    };
    // Through one buffer: the lines of each block, the part line at its end carried over.
    std::string buf;
    // Room for one block plus a carried part line.
    buf.reserve(kBlock + kLongestLine + 1);
    uint64_t bufAt = 0; // the file offset of buf[0]
    uint64_t next = 0;  // the next byte to read
    bool skipping = false; // inside a line too long to hold
    // Each pass appends one block, then parses every complete line in the buffer; the loop ends
    // once the file is read and the rest is handled.
    while (next < size || !buf.empty()) {
        if (next < size) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - next));
            const size_t had = buf.size();
            buf.resize(had + n);
            if (!source_->ReadAt(next, n, buf.data() + had)) {
                buf.resize(had);
                throw VbError(kErrDeviceIO, "the alarm log could not be read to its end");
            }
            next += n;
        }
        size_t pos = 0;
        for (;;) {
            const char* nl = static_cast<const char*>(std::memchr(buf.data() + pos, '\n', buf.size() - pos));
            if (!nl) break;
            const size_t end = static_cast<size_t>(nl - buf.data());
            if (skipping) {
                skipping = false;
            } else {
                // A line's begin is its file offset: bufAt plus its place in the buffer.
                parse(std::string_view(buf.data() + pos, end - pos), bufAt + pos);
            }
            pos = end + 1;
        }
        if (next >= size) {
            // The last line without its line break: half a line, or a whole one.
            if (pos < buf.size() && !skipping) parse(std::string_view(buf.data() + pos, buf.size() - pos), bufAt + pos);
            break;
        }
        // Parsed lines are dropped and the unfinished one is moved to the front; bufAt moves with
        // it, so begin values stay file offsets.
        buf.erase(0, pos);
        bufAt += pos;
        // A leftover longer than kLongestLine with no line break cannot be a valid line. It is
        // discarded, and skipping swallows bytes up to the next line break, so a 70000-byte line
        // is counted damaged once.
        if (buf.size() > kLongestLine) {
            // No line break in sight: the line is damaged; read on to its end.
            if (!skipping) {
                ++lineNo; // counted here: the line break that ends it only ends the skipping
                damaged("a line too long");
                skipping = true;
            }
            bufAt += buf.size();
            buf.clear();
        }
    }
    // The log is written in order; a clock set back, or lines of the repeated hour, are
    // put where their instants go, lines of one instant kept in file order.
    const auto earlier = [](const AlarmHistoryEntry& x, const AlarmHistoryEntry& y) { return x.utc < y.utc; };
    // Sorting happens only when the file was out of order, and stable_sort keeps file order for
    // equal instants.
    if (!std::is_sorted(entries_.begin(), entries_.end(), earlier))
        std::stable_sort(entries_.begin(), entries_.end(), earlier);
    // Which lines start an alarm, and where each alarm ends.
    std::unordered_map<uint64_t, uint32_t> standing; // alarm -> the entry it stands from (kNoEntry: not active)
    standing.reserve(4096);
    // ends_ runs parallel to entries_: for an entry that opened an alarm, it holds the index of
    // the entry that ended it, else kNoEntry.
    ends_.assign(entries_.size(), kNoEntry);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        AlarmHistoryEntry& e = entries_[i];
        // The first line seen for a key inserts that key as not standing.
        auto [it, fresh] = standing.try_emplace(AlarmKey(e), kNoEntry);
        const bool wasActive = it->second != kNoEntry;
        if (Active(e.state)) {
            if (!wasActive) {
                // Only a line in the Alarm state counts as a start. An alarm whose first line is
                // already acknowledged opens but adds nothing to the start counts.
                e.starts = e.state == AlarmLogState::Alarm;
                // An alarm first seen acknowledged (its start before the log) stands from there.
                e.opens = true;
                it->second = i;
            }
        } else if (wasActive) {
            // A non-active line ends the standing alarm and records its index on the opening
            // entry. A non-active line with nothing standing changes nothing.
            ends_[it->second] = i;
            it->second = kNoEntry;
        }
    }
}

AlarmLogText AlarmHistory::Text(size_t i) const {
    const AlarmHistoryEntry& e = entries_[i];
    std::string line;
    // When the read fails the text is empty, so every Field of it is empty.
    ReadAt(e.begin, e.length, line);
    return AlarmLogText(std::move(line));
}

void AlarmHistory::ForEachLine(const std::vector<uint32_t>& list,
                               const std::function<bool(uint32_t, std::string_view)>& each) const {
    std::string block, one;
    // Lines are handled in batches of kLinesPerBlock, in the list's order.
    for (size_t first = 0; first < list.size(); first += kLinesPerBlock) {
        const size_t last = std::min(list.size(), first + kLinesPerBlock);
        uint64_t lo = UINT64_MAX, hi = 0;
        for (size_t k = first; k < last; ++k) {
            const AlarmHistoryEntry& e = entries_[list[k]];
            lo = std::min(lo, e.begin);
            hi = std::max(hi, e.begin + e.length);
        }
        // Lines near each other (the usual case: a filter keeps an order the file has) in
        // one read; a scattered few one by one.
        const bool together = hi - lo <= kWidestRead && ReadAt(lo, static_cast<size_t>(hi - lo), block);
        for (size_t k = first; k < last; ++k) {
            const AlarmHistoryEntry& e = entries_[list[k]];
            std::string_view line;
            if (together) {
                line = std::string_view(block).substr(static_cast<size_t>(e.begin - lo), e.length);
            } else if (ReadAt(e.begin, e.length, one)) {
                line = one;
            }
            // A line that could not be read is passed as empty. A false return from each stops the
            // walk.
            if (!each(list[k], line)) return;
        }
    }
}

const std::string& AlarmHistory::SensorNameOf(int32_t sensor) const {
    static const std::string none;
    // Negative or unknown numbers get a static empty string, so a reference can always be
    // returned.
    return sensor >= 0 && static_cast<size_t>(sensor) < names_.size() ? names_[static_cast<size_t>(sensor)] : none;
}

size_t AlarmHistory::LowerBound(int64_t utc) const {
    // Gives the index of the first entry at or after utc; Index left entries_ sorted by instant.
    return static_cast<size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), utc,
                         [](const AlarmHistoryEntry& e, int64_t t) { return e.utc < t; }) -
        entries_.begin());
}

std::vector<uint32_t> AlarmHistory::Select(const AlarmFilter& filter) const {
    // A range of 0 to 0 means the whole log.
    const bool whole = filter.range.from == 0 && filter.range.to == 0;
    const size_t lo = whole ? 0 : LowerBound(filter.range.from);
    // to is exclusive, so entries at exactly `to` are left out.
    const size_t hi = whole ? entries_.size() : LowerBound(filter.range.to);
    std::vector<uint32_t> shown;
    if (hi <= lo) return shown;
    shown.reserve(hi - lo);
    // The walk runs backwards, so the list is newest first: entries 3 to 5 give 5, 4, 3.
    for (size_t i = hi; i-- > lo;) {
        const AlarmHistoryEntry& e = entries_[i];
        if (filter.sensor != 0 && e.sensor != filter.sensor) continue;
        if (filter.state && e.state != *filter.state) continue;
        shown.push_back(static_cast<uint32_t>(i));
    }
    std::string needle;
    for (char c : filter.text)
        if (c != '\t' && c != '\r' && c != '\n') needle += c;
    // When the text holds only tabs and line breaks, the needle is empty and no text filter
    // applies.
    if (needle.empty()) return shown;
    // Line text is read back from the log only for lines that passed the range, sensor and state
    // filters.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end(), FoldHash{}, FoldEqual{});
    std::vector<uint32_t> found;
    ForEachLine(shown, [&](uint32_t i, std::string_view line) {
        // A line that could not be read arrives empty and never matches.
        if (std::search(line.begin(), line.end(), searcher) != line.end()) found.push_back(i);
        return true;
    });
    return found;
}

std::vector<AlarmHistory::SensorName> AlarmHistory::Sensors() const {
    std::vector<SensorName> list;
    for (size_t n = 0; n < seen_.size(); ++n)
        if (seen_[n]) list.push_back({static_cast<int32_t>(n), names_[n]});
    return list;
}

std::string AlarmHistory::TimeText(size_t i) const {
    // Each line is shown at the offset it was written with, so a line from the repeated hour reads
    // as logged.
    return LocalText(entries_[i].utc, entries_[i].offset * 60);
}

// starts must be in ascending order; ComputeAlarmFigures passes them in the history's sorted
// order.
std::vector<AlarmFlood> FindFloods(const std::vector<int64_t>& starts) {
    std::vector<AlarmFlood> floods;
    // Two pointers over the same instants: `in` is the next start to enter the window,
    // `out` the next to leave it (10 minutes after it started).
    size_t in = 0, out = 0, count = 0;
    bool flooding = false;
    AlarmFlood flood;
    size_t floodFirst = 0; // the first start of the window that began the flood
    while (in < starts.size() || out < in) {
        // The next instant anything changes; every change at one instant is taken before
        // the window is judged.
        int64_t t = out < in ? starts[out] + kFloodWindowSeconds : INT64_MAX;
        if (in < starts.size()) t = std::min(t, starts[in]);
        // Leaves are taken first, then entries, so everything at instant t is counted before the
        // window is judged.
        while (out < in && starts[out] + kFloodWindowSeconds <= t) {
            ++out;
            --count;
        }
        while (in < starts.size() && starts[in] == t) {
            ++in;
            ++count;
        }
        // A flood begins when the window holds more than kFloodBeginsAbove starts and ends once it
        // holds fewer than kFloodEndsBelow; counts in between keep the current state.
        if (!flooding && count > kFloodBeginsAbove) {
            flooding = true;
            flood = AlarmFlood{};
            flood.begin = t;
            // floodFirst is the oldest start still in the window, so the flood's count includes
            // the starts that led up to it.
            floodFirst = out;
        } else if (flooding && count < kFloodEndsBelow) {
            flooding = false;
            flood.end = t;
            flood.alarms = in - floodFirst;
            // Starts at the very instant the flood ends are not its own.
            while (flood.alarms > 0 && starts[floodFirst + flood.alarms - 1] >= t) --flood.alarms;
            floods.push_back(flood);
        }
    }
    return floods;
}

AlarmFigures ComputeAlarmFigures(const AlarmHistory& history, const AlarmFilter& filter, int64_t now) {
    AlarmFigures f;
    f.range = filter.range;
    // A range reaching past now is cut at now, but never below from.
    if (f.range.to > now) f.range.to = std::max(f.range.from, now);
    const AlarmRange r = f.range;
    // An empty range returns figures with only the range set.
    if (r.to <= r.from) return f;
    const auto& entries = history.Entries();
    const auto chosen = [&](const AlarmHistoryEntry& e) { return filter.sensor == 0 || e.sensor == filter.sensor; };

    // Floods over every start of the log: one that began before the range is still one.
    std::vector<int64_t> starts;
    for (const AlarmHistoryEntry& e : entries)
        if (e.starts && chosen(e)) starts.push_back(e.utc);
    double flooded = 0;
    for (const AlarmFlood& flood : FindFloods(starts)) {
        // Only floods that overlap the range are kept, and only the overlap counts as flooded: a
        // flood from 10:00 to 10:30 in a range starting 10:20 adds 10 minutes.
        if (flood.end <= r.from || flood.begin >= r.to) continue;
        AlarmFlood shown = flood;
        shown.beforeRange = flood.begin < r.from;
        shown.afterRange = flood.end > r.to;
        flooded += static_cast<double>(std::min(flood.end, r.to) - std::max(flood.begin, r.from));
        f.floods.push_back(shown);
    }
    const double seconds = static_cast<double>(r.to - r.from);
    // The share of the range's seconds spent flooding, from 0 to 1.
    f.floodShare = flooded / seconds;

    const size_t lo = history.LowerBound(r.from);
    const size_t hi = history.LowerBound(r.to);
    std::map<int64_t, size_t> perHour;         // real start of the local hour -> starts
    std::map<int64_t, size_t> perDay; // local day (days since 1970-01-01) -> starts
    std::map<uint64_t, std::vector<uint32_t>> byAlarm;
    for (size_t i = lo; i < hi; ++i) {
        const AlarmHistoryEntry& e = entries[i];
        if (!e.starts || !chosen(e)) continue;
        ++f.starts;
        const int64_t local = e.utc + e.offset * 60;
        // The hour key is the real instant at which the local hour began, found by subtracting the
        // local seconds past the hour. E.g. local 02:10:30 is 630 seconds back. The double modulo
        // keeps that remainder non-negative before 1970.
        ++perHour[e.utc - (((local % 3600) + 3600) % 3600)];
        const int64_t localSeconds = e.utc + e.offset * 60;
        ++perDay[(localSeconds >= 0 ? localSeconds : localSeconds - 86399) / 86400];
        byAlarm[AlarmKey(e)].push_back(static_cast<uint32_t>(i));
    }
    // Rates use the range's length: 12 starts over 6 hours give 2 per hour.
    f.perHour = static_cast<double>(f.starts) / (seconds / 3600);
    f.perDay = static_cast<double>(f.starts) / (seconds / 86400);
    for (const auto& [hour, n] : perHour) {
        // The maps are ordered and the test is strict, so the earliest of equally busy hours wins,
        // and the same holds for days below.
        if (n > f.busiestHourStarts) {
            f.busiestHourStarts = n;
            f.busiestHour = hour;
        }
    }
    for (const auto& [day, n] : perDay) {
        if (n > f.busiestDayStarts) {
            f.busiestDayStarts = n;
            // The day number times 86400, read at offset 0, is that day's midnight; its first ten
            // characters are yyyy-mm-dd.
            f.busiestDay = LocalText(day * 86400, 0).substr(0, 10);
        }
    }

    // Alarms that stood longer than 24 hours at any time in the range.
    for (size_t i = 0; i < hi; ++i) {
        const AlarmHistoryEntry& e = entries[i];
        if (!e.opens || !chosen(e)) continue;
        const uint32_t endEntry = history.EndOf(i);
        const int64_t end = endEntry == kNoEntry ? 0 : entries[endEntry].utc;
        // An alarm that ended at or before the range's start does not count.
        if (end != 0 && end <= r.from) continue;
        // A still-active alarm counts up to the range's end: one opened 30 hours before `to` has
        // stood 30 hours.
        const int64_t stood = (end != 0 ? end : r.to) - e.utc;
        if (stood > kStandingSeconds) f.standing.push_back({static_cast<uint32_t>(i), end, stood});
    }

    for (const auto& [key, list] : byAlarm) {
        if (list.size() < kChatterStarts) continue;
        // Any run of kChatterStarts consecutive starts spanning at most kChatterSeconds makes the
        // alarm chatter; only the first such burst is recorded.
        for (size_t k = 0; k + kChatterStarts - 1 < list.size(); ++k) {
            if (entries[list[k + kChatterStarts - 1]].utc - entries[list[k]].utc <= kChatterSeconds) {
                // The record holds the alarm's first start in the range, its total starts in the
                // range and the burst's first instant.
                f.chattering.push_back({list.front(), list.size(), entries[list[k]].utc});
                break;
            }
        }
    }
    // Alarms with the most starts come first; ties go by entry index.
    std::sort(f.chattering.begin(), f.chattering.end(), [](const ChatteringAlarm& a, const ChatteringAlarm& b) {
        return a.starts != b.starts ? a.starts > b.starts : a.entry < b.entry;
    });
    return f;
}

std::vector<std::string> AlarmFigureLines(const AlarmHistory& history, const AlarmFigures& f) {
    std::vector<std::string> lines;
    const auto alarmName = [&](uint32_t i) {
        const AlarmHistoryEntry& e = history.Entry(i);
        std::string name = std::to_string(e.sensor) + "/ " + history.SensorNameOf(e.sensor);
        // An older line's alarm is its sensor's: the figure it names is only the first cause.
        if (e.older || e.figure == 0) return name;
        name += " " + std::string(kFigureTexts[e.figure - 1u]);
        // A shift of 0 (no shift) adds nothing.
        if (e.shift > 0) name += " Shift " + std::to_string(e.shift);
        return name;
    };
    lines.push_back("Alarms starting: " + std::to_string(f.starts) + " (" + Number(f.perHour) + " per hour, " +
                    Number(f.perDay) + " per day)");
    // The busiest hour and day exist only when something started.
    if (f.starts > 0)
        lines.push_back("Most in one hour: " + std::to_string(f.busiestHourStarts) + " from " +
                        InstantText(f.busiestHour) + "; most in one day: " + std::to_string(f.busiestDayStarts) +
                        " on " + f.busiestDay);
    lines.push_back("Alarm floods (more than " + std::to_string(kFloodBeginsAbove) +
                    " alarms starting within 10 minutes, until fewer than " + std::to_string(kFloodEndsBelow) +
                    "): " + std::to_string(f.floods.size()) + ", " + Number(f.floodShare * 100) + "% of the time");
    for (const AlarmFlood& flood : f.floods) {
        std::string line = "  " + InstantText(flood.begin) + " to " + InstantText(flood.end) + ", " +
                           std::to_string(flood.alarms) + " alarms";
        if (flood.beforeRange) line += ", began before the range";
        if (flood.afterRange) line += ", goes on after the range";
        lines.push_back(line);
    }
    lines.push_back("Standing longer than 24 hours: " + std::to_string(f.standing.size()));
    for (const StandingAlarm& s : f.standing) {
        lines.push_back("  " + alarmName(s.entry) + " from " + history.TimeText(s.entry) +
                        (s.end != 0 ? " to " + InstantText(s.end) + ", " : ", still active, ") + Duration(s.seconds));
    }
    lines.push_back("Chattering (" + std::to_string(kChatterStarts) +
                    " or more starts of one alarm within a minute): " + std::to_string(f.chattering.size()));
    for (const ChatteringAlarm& c : f.chattering)
        lines.push_back("  " + alarmName(c.entry) + ": " + std::to_string(c.starts) + " starts, first burst at " +
                        InstantText(c.burst));
    return lines;
}

std::string AlarmHistoryLineText(const AlarmHistory& history, uint32_t entry, std::string_view line) {
    // The fields come from the line's text; the time, sensor number and level come from the index
    // entry.
    const AlarmLogText text{std::string(line)};
    const AlarmHistoryEntry& e = history.Entry(entry);
    const auto given = [&](AlarmLogField f) {
        const std::string_view v = text.Field(f);
        // The none text reads as empty, so absent fields add nothing.
        return v == alog::kNone ? std::string_view() : v;
    };
    std::string out = history.TimeText(entry) + "  " + std::to_string(e.sensor) + "/ " +
                      std::string(text.Field(kFieldName));
    const std::string_view figure = given(kFieldFigure);
    if (!figure.empty()) out += "  " + std::string(figure);
    if (!given(kFieldShift).empty()) out += " " + std::string(given(kFieldShift));
    if (!given(kFieldValue).empty())
        out += "  " + std::string(given(kFieldValue)) + " / " + std::string(given(kFieldLimit));
    out += "  " + std::string(text.Field(kFieldState));
    if (!given(kFieldEvent).empty()) out += "  " + std::string(given(kFieldEvent));
    std::string who;
    // The level is shown only for current lines, even when an older line's state carried one.
    if (e.level >= 0 && !e.older) who += "level " + std::to_string(e.level);
    if (!given(kFieldUser).empty()) who += (who.empty() ? "" : " ") + std::string(given(kFieldUser));
    if (!who.empty()) out += "  by " + who;
    if (!given(kFieldReason).empty()) out += ": " + std::string(given(kFieldReason));
    if (!given(kFieldShelvedUntil).empty()) {
        const std::string until(given(kFieldShelvedUntil));
        // Shows the date and clock time of the shelving end without the T and offset:
        // "2026-10-25T02:10:00+02:00" gives "2026-10-25 02:10:00".
        out += ", until " + until.substr(0, 10) + " " + until.substr(11, 8);
    }
    return out;
}

std::vector<ReportLine> AlarmHistoryDocument(const AlarmHistory& history, const std::vector<uint32_t>& shown,
                                             const std::string& clientName, const std::string& rangeText,
                                             const std::string& filterText,
                                             const std::vector<std::string>& figureLines) {
    std::vector<ReportLine> lines;
    // The 8 covers the fixed heading and blank lines.
    lines.reserve(shown.size() + figureLines.size() + 8);
    lines.push_back({kAlarmHistoryTitle, true, true});
    lines.push_back({clientName, true, true});
    lines.push_back({});
    lines.push_back({rangeText + ": " + std::to_string(shown.size()) + " lines", false, true});
    if (!filterText.empty()) lines.push_back({filterText, false, true});
    lines.push_back({});
    lines.push_back({"Alarm performance", true, false});
    lines.push_back({});
    for (const std::string& f : figureLines) lines.push_back({f, false, false});
    lines.push_back({});
    // The lines follow the order of shown, which Select gives newest first.
    history.ForEachLine(shown, [&](uint32_t entry, std::string_view line) {
        lines.push_back({AlarmHistoryLineText(history, entry, line), false, false});
        return true;
    });
    return lines;
}

} // namespace velmora

