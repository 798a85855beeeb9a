// The alarm history as plain data: every line of the alarm log VelmoraII.alarms, read
// once, indexed by its real instant, filtered and summed up for the alarm history window.
//
// The log keeps growing for the life of a site: lines of older months hold 8 tab-separated
// fields (time, sensor number, name, shift, figure, value, limit, state); later lines add
// five (event, password level, operating-system user, reason, end of shelving). Both are
// read. A line that fits neither (a field missing, a time or a sensor number that does not
// parse, a state or an event this program never writes) is counted as damaged and left
// out: nothing is guessed from it.
//
// Every time is kept as the instant it names (the stamp's UTC offset applied), so the hour
// the clocks go back sorts in the order it happened and a filter by day takes local days
// from local midnight to local midnight as the operator means them.
//
// The log is read once, in blocks through one small buffer, into compact entries that say
// where each line is; the texts stay in the file (held open, so a log replaced meanwhile
// does not change what was read) and are read back only for the lines shown or exported.
// A filter is a list of entry numbers, so a year of a large site opens and filters
// without copying a string or holding the file in memory (velmora_bench:
// BM_AlarmHistory*).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/report_lines.h"

namespace velmora {

// Field 8 of a log line.
enum class AlarmLogState : uint8_t {
    Normal,
    Warning,
    Alarm,                  // active, unacknowledged
    AlarmAcknowledged,      // active, acknowledged
    ReturnedUnacknowledged, // back below the limit, not yet acknowledged
    Shelved,
    OutOfService,
    AcknowledgedOlder, // "ACKNOWLEDGED (Level n)" of the older lines: an alarm cleared by acknowledging
};
inline constexpr size_t kAlarmLogStateCount = 8;

// The state's text as the log writes it ("ACKNOWLEDGED (Level n)" as "ACKNOWLEDGED").
const char* AlarmLogStateText(AlarmLogState state);

// The fields of a line, in the log's order.
enum AlarmLogField : uint8_t {
    kFieldTime = 0,
    kFieldSensor,
    kFieldName,
    kFieldShift,
    kFieldFigure,
    kFieldValue,
    kFieldLimit,
    kFieldState,
    kFieldEvent, // the five fields of the later lines; "" on an older line
    kFieldLevel,
    kFieldUser,
    kFieldReason,
    kFieldShelvedUntil,
    kAlarmLogFieldCount
};

// One line of the log, as the filters and figures need it; its texts stay in the file.
struct AlarmHistoryEntry {
    int64_t utc = 0;       // the instant, seconds since 1970-01-01 UTC
    uint64_t begin = 0;    // the line's first byte in the log
    uint32_t lineNo = 0;   // 1-based line number in the file
    uint16_t length = 0;   // the line's bytes without its line break
    int16_t offset = 0;    // the stamp's UTC offset, minutes east
    uint16_t sensor = 0;
    int8_t shift = 0;      // 1..9; 0 for "-"
    int8_t level = -1;     // password level 0..3 of who acted; -1 none
    AlarmLogState state = AlarmLogState::Normal;
    uint8_t figure = 0;    // 0 "-", 1 Ceiling, 2 8-Hour Average, 3 STEL, 4 Low
    // Bits, so that a year of a large site's lines takes 32 bytes each.
    bool older : 1 = false;  // an 8-field line
    bool starts : 1 = false; // an alarm starting (see AlarmFigures)
    bool opens : 1 = false;  // the first line of an alarm standing (it starts, or is first seen active)
};

// A line read back from the log, split into its fields.
class AlarmLogText {
  public:
    AlarmLogText() = default;
    explicit AlarmLogText(std::string line) : line_(std::move(line)) {}
    const std::string& Line() const { return line_; }
    // Field `field` as written ("" for a later field of an older line).
    std::string_view Field(AlarmLogField field) const;

  private:
    std::string line_;
};

struct AlarmHistoryDamage {
    size_t lines = 0;           // damaged lines
    uint32_t firstLine = 0;     // the first one's line number (0: none)
    std::string firstWhy;       // what is wrong with it
};

// The half-open span of real instants [from, to) a filter and the figures cover.
struct AlarmRange {
    int64_t from = 0;
    int64_t to = 0;
};

// Local days `firstDay` to `lastDay` (date values; the time of day ignored), from the first
// day's local midnight to the midnight after the last, under the process's time zone.
AlarmRange RangeOfLocalDays(double firstDay, double lastDay);

// What to show. A field left empty, zero or unset does not filter.
struct AlarmFilter {
    AlarmRange range;
    int32_t sensor = 0;                  // 0: every sensor
    std::optional<AlarmLogState> state;  // field 8
    std::string text;                    // in any field, case-insensitive (ASCII letters)
};

class AlarmHistory {
  public:
    AlarmHistory() = default;

    // Reads the whole log at `path`. A missing file is an empty history; a file that cannot
    // be read raises VbError.
    static AlarmHistory Load(const std::string& path);
    // The lines of `text`, as if read from a file.
    static AlarmHistory Parse(std::string text);

    size_t Size() const { return entries_.size(); }
    const AlarmHistoryEntry& Entry(size_t i) const { return entries_[i]; }
    const AlarmHistoryDamage& Damage() const { return damage_; }
    // Entries in the order of their instants (lines of one instant in file order).
    const std::vector<AlarmHistoryEntry>& Entries() const { return entries_; }

    // The line of entry `i`, read back from the log (a line that is no longer there, the
    // file cut short since, reads as empty).
    AlarmLogText Text(size_t i) const;
    // The lines of `entries` in the order given, read in blocks: `each(entry, line)`; false
    // from it stops.
    void ForEachLine(const std::vector<uint32_t>& entries,
                     const std::function<bool(uint32_t entry, std::string_view line)>& each) const;
    // The latest name sensor `sensor` was logged under.
    const std::string& SensorNameOf(int32_t sensor) const;

    // The entries of `filter`, newest first, as entry numbers.
    std::vector<uint32_t> Select(const AlarmFilter& filter) const;
    // The sensors named in the log: number and the latest name it was logged under.
    struct SensorName {
        int32_t sensor;
        std::string name;
    };
    std::vector<SensorName> Sensors() const;
    // The first entry at or after `utc` (Size() when none).
    size_t LowerBound(int64_t utc) const;
    // For an entry that opens an alarm standing: the entry that ended it, or kStillActive.
    uint32_t EndOf(size_t i) const { return ends_[i]; }
    static constexpr uint32_t kStillActive = UINT32_MAX;
    // "2026-10-25 02:10:00 +02:00": the local time of entry `i` as logged, with its offset.
    std::string TimeText(size_t i) const;

    class Source; // where the lines are read back from: the open file, or a text

  private:
    void Index();
    // Reads [from, from + size) of the log into `out`; false when it is not all there.
    bool ReadAt(uint64_t from, size_t size, std::string& out) const;

    std::shared_ptr<const Source> source_;
    std::vector<std::string> names_; // by sensor number
    std::vector<uint8_t> seen_;
    std::vector<AlarmHistoryEntry> entries_;
    std::vector<uint32_t> ends_;
    AlarmHistoryDamage damage_;
};

// Alarm performance over a range.
//
// An alarm is one figure of one sensor: sensor + figure + shift. It starts at a line that
// puts it into ALARM (active, unacknowledged) while it was in none of the active states
// (ALARM, ALARM ACKNOWLEDGED) just before: from NORMAL, WARNING, RETURNED UNACKNOWLEDGED,
// SHELVED, OUT OF SERVICE, or at its first line in the log. An alarm unshelved or put back
// in service while still over its limit is annunciated again and starts again. It stands
// from that line until the next line of the same alarm that puts it out of the active
// states. Older 8-field lines keep one state per sensor (the figure named is only the
// cause): there the alarm is the sensor's, and any of its older lines moves it.
struct AlarmFlood {
    int64_t begin = 0;   // the start that made more than 10 starts within 10 minutes
    int64_t end = 0;     // the first instant fewer than 5 had started within 10 minutes
    size_t alarms = 0;   // starts from the first of the window that began it up to `end`
    bool beforeRange = false; // began before the range
    bool afterRange = false;  // ends after the range (or after `now`)
};

struct StandingAlarm {
    uint32_t entry = 0;        // the line it started at
    int64_t end = 0;           // when it left the active states; 0: still active at the range end
    int64_t seconds = 0;       // how long it stood (up to the range end or `now` when still active)
};

struct ChatteringAlarm {
    uint32_t entry = 0;        // its first start of the range
    size_t starts = 0;         // its starts in the range
    int64_t burst = 0;         // the first of three starts within a minute
};

struct AlarmFigures {
    AlarmRange range;           // the range, `to` held at `now` when it lies ahead
    size_t starts = 0;          // alarms starting in the range
    double perHour = 0;         // starts / hours of the range
    double perDay = 0;          // starts / days of the range
    size_t busiestHourStarts = 0;
    int64_t busiestHour = 0;    // the real hour (its first instant) with the most starts
    size_t busiestDayStarts = 0;
    std::string busiestDay;     // the local day with the most starts, "2026-03-05"
    std::vector<AlarmFlood> floods;
    double floodShare = 0;      // the share of the range's time in floods, 0..1
    std::vector<StandingAlarm> standing;   // longer than 24 hours, oldest first
    std::vector<ChatteringAlarm> chattering;
};

inline constexpr int64_t kFloodWindowSeconds = 600;
inline constexpr size_t kFloodBeginsAbove = 10; // more than 10 starts in the window
inline constexpr size_t kFloodEndsBelow = 5;    // fewer than 5
inline constexpr int64_t kStandingSeconds = 24 * 3600;
inline constexpr int64_t kChatterSeconds = 60;
inline constexpr size_t kChatterStarts = 3;

// Floods of the starts `starts` (instants, ascending). A start counts in the window
// (t - 10 min, t]: a flood begins at the first start that makes more than 10 in it, and
// ends at the first instant after that with fewer than 5 in it (always the moment a start
// leaves the window, 10 minutes after it).
std::vector<AlarmFlood> FindFloods(const std::vector<int64_t>& starts);

// The figures of the range and sensor of `filter` (its state and text do not apply: the
// figures count alarms, not the lines shown). `now` bounds a range that lies ahead.
AlarmFigures ComputeAlarmFigures(const AlarmHistory& history, const AlarmFilter& filter, int64_t now);

// The figures as lines of text, for the window, the printed pages and screen readers.
std::vector<std::string> AlarmFigureLines(const AlarmHistory& history, const AlarmFigures& figures);

// The alarm history on paper, printed and saved as PDF as the shift report is: title,
// client name, an empty line, the range and how many lines are shown (the pages' footer
// repeats it), what else the list is filtered by, the figures, then one line per entry
// in the order given: "2026-03-05 14:07:00 +01:00  12/ H2S Digester  STEL Shift 1
// 12.40 / 10.00  ALARM  Limit reached", then who acted and why when the line says.
inline constexpr const char* kAlarmHistoryTitle = "VelmoraII - Alarm History";
std::vector<ReportLine> AlarmHistoryDocument(const AlarmHistory& history, const std::vector<uint32_t>& shown,
                                             const std::string& clientName, const std::string& rangeText,
                                             const std::string& filterText,
                                             const std::vector<std::string>& figureLines);

// One entry as a line of the printed history (see AlarmHistoryDocument).
std::string AlarmHistoryLineText(const AlarmHistory& history, uint32_t entry, std::string_view line);

} // namespace velmora
