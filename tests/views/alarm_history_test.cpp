// The alarm history read from the log: both line formats, damaged lines counted and left
// out, real instants across the repeated autumn hour, the filters, and the alarm
// performance figures (starts, floods, standing and chattering alarms) against cases
// worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/alarms.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/oledate.h"
#include "runtime/utc_offset.h"
#include "tests/fakes/program_state.h"
#include "tests/fakes/time_zone.h"
#include "views/alarm_history.h"

namespace velmora::test {
namespace {

// 2026-03-02 00:00:00 UTC: a Monday, the tests run under TZ=UTC.
constexpr int64_t kDay0 = 1772409600;

std::string Stamp(int64_t utc) {
    return IsoStampWithOffset(LocalDateAt(utc), 0);
}

// A line as the program writes it now.
std::string Line(int64_t utc, int sensor, const std::string& figure, const std::string& shift,
                 const std::string& state, const std::string& event = "Limit reached", const std::string& level = "-",
                 const std::string& user = "-", const std::string& reason = "-", const std::string& until = "-") {
    return Stamp(utc) + "\t" + std::to_string(sensor) + "\tGas " + std::to_string(sensor) + "\t" + shift + "\t" +
           figure + "\t12.5\t10\t" + state + "\t" + event + "\t" + level + "\t" + user + "\t" + reason + "\t" + until +
           "\n";
}

// A line of the older months: 8 fields.
std::string OldLine(int64_t utc, int sensor, const std::string& figure, const std::string& state) {
    return Stamp(utc) + "\t" + std::to_string(sensor) + "\tGas " + std::to_string(sensor) + "\t-\t" + figure +
           "\t12.5\t10\t" + state + "\n";
}

std::string Start(int64_t utc, int sensor, const std::string& figure = "Ceiling") {
    return Line(utc, sensor, figure, "-", "ALARM");
}
std::string Normal(int64_t utc, int sensor, const std::string& figure = "Ceiling") {
    return Line(utc, sensor, figure, "-", "NORMAL", "Below limit");
}

std::vector<int32_t> SensorsOf(const AlarmHistory& h, const std::vector<uint32_t>& shown) {
    std::vector<int32_t> s;
    for (uint32_t i : shown) s.push_back(h.Entry(i).sensor);
    return s;
}

TEST(AlarmHistoryRead, BothFormatsAreReadAndEveryDamagedLineIsCountedNotGuessed) {
    ProgramStateReset state;
    const std::string good =
        OldLine(kDay0 + 60, 1, "STEL", "ALARM") + OldLine(kDay0 + 120, 1, "STEL", "ACKNOWLEDGED (Level 2)") +
        Line(kDay0 + 180, 2, "Low", "-", "SHELVED", "Shelved", "2", "kpatel", "sensor being recalibrated",
             Stamp(kDay0 + 3780));
    const std::vector<std::string> damaged = {
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\n",                      // 7 fields
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARM\tLimit reached\n", // 9 fields
        "2026-02-30T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARM\n",               // no such day
        "2026-03-02 00:04:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARM\n",                     // no offset
        "2026-03-02T00:04:00+00:00\tx3\tGas 3\t-\tCeiling\t1\t1\tALARM\n",              // sensor number
        "2026-03-02T00:04:00+00:00\t3\tGas 3\tShift 0\tCeiling\t1\t1\tALARM\n",         // shift
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARMED\n",             // state
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARM\tExploded\t-\t-\t-\t-\n",
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tALARM\tLimit reached\t4\t-\t-\t-\n",
        "2026-03-02T00:04:00+00:00\t3\tGas 3\t-\tCeiling\t1\t1\tSHELVED\tShelved\t2\t-\t-\tlater\n",
        "2026-03-02T00:04:00+00:0", // half a line left by a program killed while writing
    };
    std::string text = good;
    for (const std::string& bad : damaged) text += bad + (bad.back() == '\n' ? "" : "\n");
    text += "\n" + Normal(kDay0 + 600, 2, "Low"); // an empty line is no line at all

    const AlarmHistory h = AlarmHistory::Parse(text);
    EXPECT_EQ(h.Damage().lines, damaged.size());
    EXPECT_EQ(h.Damage().firstLine, 4u);
    EXPECT_EQ(h.Damage().firstWhy, "7 fields");
    ASSERT_EQ(h.Size(), 4u);

    EXPECT_TRUE(h.Entry(0).older);
    EXPECT_EQ(h.Entry(0).state, AlarmLogState::Alarm);
    EXPECT_EQ(h.Text(0).Field(kFieldFigure), "STEL");
    EXPECT_EQ(h.Text(0).Field(kFieldEvent), "");
    EXPECT_EQ(h.Text(0).Field(kFieldShelvedUntil), "");
    // The older acknowledgement says who in its state: the password level.
    EXPECT_EQ(h.Entry(1).state, AlarmLogState::AcknowledgedOlder);
    EXPECT_EQ(h.Entry(1).level, 2);

    EXPECT_FALSE(h.Entry(2).older);
    EXPECT_EQ(h.Entry(2).state, AlarmLogState::Shelved);
    EXPECT_EQ(h.Entry(2).level, 2);
    EXPECT_EQ(h.Text(2).Field(kFieldUser), "kpatel");
    EXPECT_EQ(h.Text(2).Field(kFieldReason), "sensor being recalibrated");
    EXPECT_EQ(h.Text(2).Field(kFieldShelvedUntil), "2026-03-02T01:03:00+00:00");
    EXPECT_EQ(h.TimeText(2), "2026-03-02 00:03:00 +00:00");
    EXPECT_EQ(h.Entry(3).lineNo, 16u);
    EXPECT_EQ(h.Text(3).Line() + "\n", Normal(kDay0 + 600, 2, "Low"));
}

TEST(AlarmHistoryRead, AFileOfManyBlocksReadsEveryLineWholeAcrossTheBlockEdges) {
    ProgramStateReset state;
    // Some 2.6 MB: lines cross the edges of the reading blocks, and a line far longer than
    // any the program writes (a file damaged by a copy) sits in the middle.
    std::string text;
    std::vector<std::string> written;
    for (int k = 0; k < 24000; ++k) {
        if (k == 12000) text += std::string(200000, 'x') + "\n";
        written.push_back(Line(kDay0 + k, 1 + k % 1024, "Ceiling", "-", k % 2 ? "NORMAL" : "ALARM",
                               k % 2 ? "Below limit" : "Limit reached"));
        text += written.back();
    }
    const std::string path = ::testing::TempDir() + "alarm_history_blocks.alarms";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    const AlarmHistory h = AlarmHistory::Load(path);
    std::remove(path.c_str());
    EXPECT_EQ(h.Damage().lines, 1u);
    EXPECT_EQ(h.Damage().firstLine, 12001u);
    EXPECT_EQ(h.Damage().firstWhy, "a line too long");
    ASSERT_EQ(h.Size(), written.size());
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < h.Size(); ++i) all.push_back(i);
    size_t wrong = 0;
    // Read back after the file is gone: the history holds it open.
    h.ForEachLine(all, [&](uint32_t i, std::string_view line) {
        wrong += std::string(line) + "\n" != written[i];
        return true;
    });
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(h.Entry(12000).lineNo, 12002u);
    EXPECT_EQ(h.Sensors().size(), 1024u);
}

TEST(AlarmHistoryRead, LinesTheEngineWritesReadBackFieldForField) {
    ProgramStateReset state;
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[3].Name = "O2\tTank";
    FigureCheck low;
    low.figure = AlarmFigure::Low;
    low.value = 18.5f;
    low.limit = 19.5f;
    FigureCheck stel;
    stel.figure = AlarmFigure::Stel;
    stel.shift = 2;
    stel.value = 12.4f;
    stel.limit = 10;
    AlarmLogExtra shelved;
    shelved.event = "Shelved";
    shelved.level = 2;
    shelved.user = "kpatel";
    shelved.reason = "probe\tswap, bay 3";
    shelved.shelvedUntilUtc = kDay0 + 4 * 3600;
    const double when = MakeDate(2026, 3, 2, 1, 0, 0);
    const AlarmHistory h = AlarmHistory::Parse(AlarmLogLine(when, 3, low, "ALARM", 3600, {"Limit reached"}) + "\n" +
                                               AlarmLogLine(when, 3, stel, "SHELVED", 3600, shelved) + "\n");
    ASSERT_EQ(h.Damage().lines, 0u) << h.Damage().firstWhy;
    ASSERT_EQ(h.Size(), 2u);
    EXPECT_EQ(h.Entry(0).utc, kDay0); // 01:00 at +01:00
    EXPECT_TRUE(h.Entry(0).starts);
    EXPECT_EQ(h.Text(0).Field(kFieldFigure), "Low");
    EXPECT_EQ(h.Text(0).Field(kFieldName), "O2 Tank");
    EXPECT_EQ(h.Entry(1).shift, 2);
    EXPECT_EQ(h.Entry(1).state, AlarmLogState::Shelved);
    EXPECT_EQ(h.Entry(1).level, 2);
    EXPECT_EQ(h.Text(1).Field(kFieldUser), "kpatel");
    EXPECT_EQ(h.Text(1).Field(kFieldReason), "probe swap, bay 3");
    EXPECT_FALSE(h.Text(1).Field(kFieldShelvedUntil).empty());
}

TEST(AlarmHistoryRead, AMissingLogIsAnEmptyHistory) {
    ProgramStateReset state;
    const AlarmHistory h = AlarmHistory::Load("/nonexistent-folder/VelmoraII.alarms");
    EXPECT_EQ(h.Size(), 0u);
    EXPECT_EQ(h.Damage().lines, 0u);
}

TEST(AlarmHistoryRead, TheRepeatedAutumnHourSortsByItsRealInstantAndBelongsToItsLocalDay) {
    ProgramStateReset state;
    ScopedTimeZone zone("Europe/Berlin");
    // 2026-10-25: the clocks go back from 03:00 CEST to 02:00 CET; the day has 25 hours.
    const auto at = [](const char* stamp, int sensor) {
        return std::string(stamp) + "\t" + std::to_string(sensor) + "\tGas\t-\tCeiling\t12\t10\tALARM\tLimit "
                                                                    "reached\t-\t-\t-\t-\n";
    };
    // File order as a clock set back by hand could leave it: the second pass's 02:10 was
    // written before the first pass's 02:50.
    const AlarmHistory h = AlarmHistory::Parse(at("2026-10-24T23:59:59+02:00", 1) + at("2026-10-25T02:10:00+02:00", 2) +
                                               at("2026-10-25T02:10:00+01:00", 4) + at("2026-10-25T02:50:00+02:00", 3) +
                                               at("2026-10-25T23:59:59+01:00", 5) + at("2026-10-26T00:00:00+01:00", 6));
    const AlarmRange day = RangeOfLocalDays(MakeDate(2026, 10, 25), MakeDate(2026, 10, 25, 18, 0, 0));
    EXPECT_EQ(day.to - day.from, 25 * 3600);
    AlarmFilter f;
    f.range = day;
    EXPECT_EQ(SensorsOf(h, h.Select(f)), (std::vector<int32_t>{5, 4, 3, 2}));
}

class AlarmHistoryFilter : public ::testing::Test {
  protected:
    ProgramStateReset state;
    AlarmHistory h = AlarmHistory::Parse(
        OldLine(kDay0 - 3600, 1, "Ceiling", "ALARM") +                       // the day before
        Start(kDay0 + 3600, 1) +                                             //
        Line(kDay0 + 3700, 1, "Ceiling", "-", "ALARM ACKNOWLEDGED", "Acknowledged", "1", "jsmith") +
        Line(kDay0 + 7200, 2, "STEL", "Shift 2", "OUT OF SERVICE", "Out of service", "3", "ops", "Pump Room refit") +
        Start(kDay0 + 86400 + 60, 3) +                                       // the next day
        Line(kDay0 + 86400 + 120, 2, "STEL", "Shift 2", "NORMAL", "Back in service", "3", "ops", "done") +
        Start(kDay0 + 2 * 86400, 1));                                       // two days later
};

TEST_F(AlarmHistoryFilter, DaysSensorStateAndTextNarrowTheListNewestFirst) {
    const AlarmRange twoDays = RangeOfLocalDays(MakeDate(2026, 3, 2), MakeDate(2026, 3, 3));
    struct Case {
        const char* what;
        int32_t sensor;
        std::optional<AlarmLogState> state;
        std::string text;
        std::vector<uint32_t> lines; // file line numbers, newest first
    } cases[] = {
        {"the range alone", 0, std::nullopt, "", {6, 5, 4, 3, 2}},
        {"a sensor", 2, std::nullopt, "", {6, 4}},
        {"a state", 0, AlarmLogState::Alarm, "", {5, 2}},
        {"text in the reason, any case", 0, std::nullopt, "pump room", {4}},
        {"text in the user", 0, std::nullopt, "JSMITH", {3}},
        {"text in the event", 0, std::nullopt, "back in", {6}},
        {"all at once", 2, AlarmLogState::Normal, "done", {6}},
        {"nothing matches", 3, AlarmLogState::Normal, "", {}},
    };
    for (const Case& c : cases) {
        AlarmFilter f;
        f.range = twoDays;
        f.sensor = c.sensor;
        f.state = c.state;
        f.text = c.text;
        std::vector<uint32_t> lines;
        for (uint32_t i : h.Select(f)) lines.push_back(h.Entry(i).lineNo);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    // The last day alone, and the names the sensor list offers.
    AlarmFilter last;
    last.range = RangeOfLocalDays(MakeDate(2026, 3, 4), MakeDate(2026, 3, 4));
    EXPECT_EQ(SensorsOf(h, h.Select(last)), (std::vector<int32_t>{1}));
    ASSERT_EQ(h.Sensors().size(), 3u);
    EXPECT_EQ(h.Sensors()[1].sensor, 2);
    EXPECT_EQ(h.Sensors()[1].name, "Gas 2");
}

TEST(AlarmStarts, AnAlarmStartsOnlyWhenItEntersAlarmFromAStateThatWasNotActive) {
    ProgramStateReset state;
    int64_t t = kDay0;
    const auto next = [&] { return t += 60; };
    struct Step {
        std::string line;
        bool starts;
    } steps[] = {
        {Line(next(), 1, "Ceiling", "-", "WARNING", "Warning"), false},
        {Start(next(), 1), true}, // from warning
        {Line(next(), 1, "STEL", "Shift 1", "ALARM"), true}, // another figure: its own alarm
        {Line(next(), 1, "Ceiling", "-", "ALARM ACKNOWLEDGED", "Acknowledged", "1"), false},
        {Line(next(), 1, "Ceiling", "-", "RETURNED UNACKNOWLEDGED", "Below limit"), false},
        {Start(next(), 1), true}, // back over the limit before anyone acknowledged
        {Line(next(), 1, "STEL", "Shift 1", "SHELVED", "Shelved", "2", "op", "maintenance", Stamp(t + 3600)), false},
        {Line(next(), 1, "STEL", "Shift 1", "ALARM", "Shelving ended"), true}, // annunciated again
        {Line(next(), 1, "STEL", "Shift 2", "ALARM"), true}, // the same figure of another shift
        {Line(next(), 1, "Ceiling", "-", "ALARM", "Restart"), false}, // still the alarm that started above
        // The older lines keep one state per sensor, whatever figure they name.
        {OldLine(next(), 2, "Ceiling", "ALARM"), true},
        {OldLine(next(), 2, "Ceiling", "ACKNOWLEDGED (Level 1)"), false},
        {OldLine(next(), 2, "STEL", "ALARM"), true},
        {OldLine(next(), 2, "STEL", "WARNING"), false},
        {OldLine(next(), 2, "Ceiling", "ALARM"), true},
    };
    std::string text;
    for (const Step& s : steps) text += s.line;
    const AlarmHistory h = AlarmHistory::Parse(text);
    ASSERT_EQ(h.Size(), std::size(steps));
    for (size_t i = 0; i < h.Size(); ++i) EXPECT_EQ(h.Entry(i).starts, steps[i].starts) << "line " << i + 1;
}

TEST(AlarmFloods, MoreThanTenWithinTenMinutesBeginsOneFewerThanFiveEndsIt) {
    ProgramStateReset state;
    const auto burst = [](int64_t from, int count, int64_t step) {
        std::vector<int64_t> s;
        for (int k = 0; k < count; ++k) s.push_back(from + k * step);
        return s;
    };
    // Ten within ten minutes is no flood; eleven spread over 601 s are never eleven at once.
    EXPECT_TRUE(FindFloods(burst(1000, 10, 1)).empty());
    EXPECT_TRUE(FindFloods(burst(1000, 11, 60)).empty());

    // 11 starts 10 s apart from T: the 11th (T+100) begins the flood. Each leaves the window
    // 600 s after it started; with the 7th gone (T+60+600) only 4 are left: it ends at T+660.
    // Eleven more from T+700: the first flood's last start (T+100) left at T+700, so the
    // second is its own flood, beginning at T+800 and ending at T+760+600 = T+1360.
    const int64_t T = kDay0 + 3600;
    std::vector<int64_t> starts = burst(T, 11, 10);
    for (int64_t s : burst(T + 700, 11, 10)) starts.push_back(s);
    const std::vector<AlarmFlood> floods = FindFloods(starts);
    ASSERT_EQ(floods.size(), 2u);
    EXPECT_EQ(floods[0].begin, T + 100);
    EXPECT_EQ(floods[0].end, T + 660);
    EXPECT_EQ(floods[0].alarms, 11u);
    EXPECT_EQ(floods[1].begin, T + 800);
    EXPECT_EQ(floods[1].end, T + 1360);
    EXPECT_EQ(floods[1].alarms, 11u);

    // Five still in the window holds the flood: one more start every 120 s after the first
    // burst keeps 5 in it until they stop. 11 at T..T+100, then T+220, +340, +460, +580, +700.
    // At T+660 the window (T+60, T+660] holds T+70..T+100 (4) and T+220..T+580 (4): 8. The
    // last of the first burst leaves at T+700 as T+700 enters: T+220..T+700, 5. Then
    // T+220 leaves at T+820: 4, the end.
    std::vector<int64_t> held = burst(T, 11, 10);
    for (int64_t s : burst(T + 220, 5, 120)) held.push_back(s);
    const std::vector<AlarmFlood> one = FindFloods(held);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].begin, T + 100);
    EXPECT_EQ(one[0].end, T + 820);
    EXPECT_EQ(one[0].alarms, 16u);

    // The same two floods in the log, seen through a range from T+300 to T+1000: the first
    // began before it, the second goes on after it; (660-300 + 1000-800) / 700 of its time.
    std::string text;
    int sensor = 0;
    for (int64_t s : starts) text += Start(s, ++sensor);
    const AlarmHistory h = AlarmHistory::Parse(text);
    AlarmFilter f;
    f.range = {T + 300, T + 1000};
    const AlarmFigures fig = ComputeAlarmFigures(h, f, T + 86400);
    ASSERT_EQ(fig.floods.size(), 2u);
    EXPECT_TRUE(fig.floods[0].beforeRange);
    EXPECT_FALSE(fig.floods[0].afterRange);
    EXPECT_FALSE(fig.floods[1].beforeRange);
    EXPECT_TRUE(fig.floods[1].afterRange);
    EXPECT_DOUBLE_EQ(fig.floodShare, 560.0 / 700.0);
    // Only the second burst starts inside the range.
    EXPECT_EQ(fig.starts, 11u);
}

TEST(AlarmFigures, RatesStandingAndChatteringAlarmsOfTheRange) {
    ProgramStateReset state;
    const int64_t d1 = kDay0 + 86400; // 2026-03-03
    const std::string text =
        // Stood 25 h, ending inside the range; stood 12 h; stood since the day before and is still active.
        Start(d1 + 8 * 3600, 1) + Normal(d1 + 33 * 3600, 1) + Start(d1 + 8 * 3600, 2) + Normal(d1 + 20 * 3600, 2) +
        Start(kDay0 + 12 * 3600, 3) +
        Line(kDay0 + 13 * 3600, 3, "Ceiling", "-", "ALARM ACKNOWLEDGED", "Acknowledged", "1") +
        // Three starts of one alarm within a minute chatter; three spread over 61 s do not;
        // nor do two figures of one sensor taking turns.
        Start(d1 + 10 * 3600, 4) + Normal(d1 + 10 * 3600 + 10, 4) + Start(d1 + 10 * 3600 + 20, 4) +
        Normal(d1 + 10 * 3600 + 30, 4) + Start(d1 + 10 * 3600 + 60, 4) + Normal(d1 + 10 * 3600 + 61, 4) +
        Start(d1 + 11 * 3600, 5) + Normal(d1 + 11 * 3600 + 1, 5) + Start(d1 + 11 * 3600 + 30, 5) +
        Normal(d1 + 11 * 3600 + 31, 5) + Start(d1 + 11 * 3600 + 61, 5) + Normal(d1 + 11 * 3600 + 62, 5) + Start(d1 + 12 * 3600, 6, "Ceiling") +
        Start(d1 + 12 * 3600 + 5, 6, "STEL") + Normal(d1 + 12 * 3600 + 10, 6, "Ceiling") +
        Normal(d1 + 12 * 3600 + 15, 6, "STEL") + Start(d1 + 12 * 3600 + 20, 6, "Ceiling");
    const AlarmHistory h = AlarmHistory::Parse(text);
    ASSERT_EQ(h.Damage().lines, 0u);
    AlarmFilter f;
    f.range = RangeOfLocalDays(MakeDate(2026, 3, 3), MakeDate(2026, 3, 4));
    // The range's second day is under way: the figures end at `now`.
    const int64_t now = d1 + 36 * 3600;
    const AlarmFigures fig = ComputeAlarmFigures(h, f, now);
    EXPECT_EQ(fig.range.to, now);
    EXPECT_EQ(fig.starts, 11u);
    EXPECT_DOUBLE_EQ(fig.perHour, 11.0 / 36);
    EXPECT_DOUBLE_EQ(fig.perDay, 11.0 / 1.5);
    EXPECT_EQ(fig.busiestHourStarts, 3u);
    EXPECT_EQ(fig.busiestHour, d1 + 10 * 3600);
    EXPECT_EQ(fig.busiestDay, "2026-03-03");
    EXPECT_EQ(fig.busiestDayStarts, 11u);

    ASSERT_EQ(fig.standing.size(), 2u);
    EXPECT_EQ(h.Entry(fig.standing[0].entry).sensor, 3);
    EXPECT_EQ(fig.standing[0].end, 0);
    EXPECT_EQ(fig.standing[0].seconds, now - (kDay0 + 12 * 3600));
    EXPECT_EQ(h.Entry(fig.standing[1].entry).sensor, 1);
    EXPECT_EQ(fig.standing[1].seconds, 25 * 3600);

    ASSERT_EQ(fig.chattering.size(), 1u);
    EXPECT_EQ(h.Entry(fig.chattering[0].entry).sensor, 4);
    EXPECT_EQ(fig.chattering[0].starts, 3u);
    EXPECT_EQ(fig.chattering[0].burst, d1 + 10 * 3600);

    // The sensor filter narrows the figures; the lines say what was found.
    f.sensor = 4;
    const AlarmFigures four = ComputeAlarmFigures(h, f, now);
    EXPECT_EQ(four.starts, 3u);
    EXPECT_TRUE(four.standing.empty());
    const std::vector<std::string> lines = AlarmFigureLines(h, fig);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Alarms starting: 11 (0.3 per hour, 7.3 per day)");
    bool named = false;
    for (const std::string& l : lines) named = named || l == "  4/ Gas 4 Ceiling: 3 starts, first burst at 2026-03-03 10:00:00 +00:00";
    EXPECT_TRUE(named);
}

} // namespace
} // namespace velmora::test
