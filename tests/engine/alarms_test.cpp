#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/alarms.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/texts.h"
#include "runtime/utc_offset.h"
#include "tests/engine/engine_fixture.h"
#include "tests/fakes/time_zone.h"

namespace velmora::test {
namespace {

using enum AlarmLevel;

class AlarmsTest : public EngineTest {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-alarms-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetProgramFolder(folder_);
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppm";
        SetPlaces();
        MakeSensors(3);
        Sensors[1].Name = "H2S Digester";
        Sensors[2].Name = "NH3 Press";
        Sensors[3].Name = "CO Boiler";
        SizeLimits();
        Shifts[1].Running = 1;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(AlarmLogPath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The last tab-separated field of a log line: the new state.
    static std::string StateOf(const std::string& line) { return line.substr(line.rfind('\t') + 1); }

    std::string folder_;
};

// One figure of sensor 1 against its limit, through the evaluation that checks it.
struct FigureCase {
    const char* what;
    AlarmFigure figure;
    int shift; // the shift whose figures are set; only shift 1 runs
    float value, limit;
    int16_t action;
    AlarmLevel expected;
};

TEST_F(AlarmsTest, EachFigureReachesWarningAndAlarmAtItsThresholds) {
    const FigureCase cases[] = {
        {"ceiling below the action level", AlarmFigure::Ceiling, 1, 4.99f, 10, 50, Normal},
        {"ceiling at the action level", AlarmFigure::Ceiling, 1, 5, 10, 50, Warning},
        {"ceiling just below the limit", AlarmFigure::Ceiling, 1, 9.99f, 10, 50, Warning},
        {"ceiling equal to the limit", AlarmFigure::Ceiling, 1, 10, 10, 50, Alarm},
        {"ceiling without a limit", AlarmFigure::Ceiling, 1, 1e6f, 0, 50, Normal},
        {"8-hour average at 80 % of 10", AlarmFigure::Av8Hr, 1, 8, 10, 80, Warning},
        {"8-hour average equal to the limit", AlarmFigure::Av8Hr, 1, 2.5f, 2.5f, 50, Alarm},
        {"8-hour average of a shift not running", AlarmFigure::Av8Hr, 2, 50, 2.5f, 50, Normal},
        {"STEL above the limit", AlarmFigure::Stel, 1, 12.4f, 10, 50, Alarm},
        {"STEL with action level 0: no early warning", AlarmFigure::Stel, 1, 9.9f, 10, 0, Normal},
        {"STEL with action level 0 still alarms", AlarmFigure::Stel, 1, 10, 10, 0, Alarm},
        {"STEL with action level 100 just below", AlarmFigure::Stel, 1, 9.99f, 10, 100, Normal},
        {"STEL with action level 100 at the limit", AlarmFigure::Stel, 1, 10, 10, 100, Alarm},
        {"STEL with a negative limit", AlarmFigure::Stel, 1, 10, -1, 50, Normal},
    };
    for (const FigureCase& c : cases) {
        ResetAlarms();
        Sensors[1] = SensorRec{};
        Sensors[1].Enabled = 1;
        SensorLimits[1] = SensorLimitsRec{.ActionLevel = c.action};
        switch (c.figure) {
        case AlarmFigure::Ceiling:
            Sensors[1].Current = c.value;
            SensorLimits[1].Ceiling = c.limit;
            Alarms_Scan();
            break;
        case AlarmFigure::Av8Hr:
            Sensors[1].Av8Hr[c.shift] = c.value;
            SensorLimits[1].Av8Hr = c.limit;
            Alarms_Minute();
            break;
        case AlarmFigure::Stel:
            Sensors[1].Stel[c.shift][0] = c.value;
            SensorLimits[1].Stel = c.limit;
            Alarms_Minute();
            break;
        case AlarmFigure::None:
            break;
        }
        EXPECT_EQ(SensorAlarms[1].state, c.expected) << c.what;
        EXPECT_EQ(SensorAlarms[2].state, Normal) << c.what;
    }
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(AlarmsTest, ADisabledSensorIsNotEvaluated) {
    SensorLimits[2].Ceiling = 1;
    Sensors[2].Current = 5;
    Sensors[2].Enabled = 0;
    Alarms_Scan();
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[2].state, Normal);
}

TEST_F(AlarmsTest, AnAlarmLatchesUntilAcknowledgedBelowItsLimitAndAWarningDoesNot) {
    SensorLimits[1].Stel = 10;
    SensorLimits[2].Ceiling = 20;
    auto stel = [](float v) { Sensors[1].Stel[1][0] = v; };

    // A warning follows the figure both ways.
    Sensors[2].Current = 15;
    Alarms_Scan();
    EXPECT_EQ(SensorAlarms[2].state, Warning);
    Sensors[2].Current = 1;
    Alarms_Scan();
    EXPECT_EQ(SensorAlarms[2].state, Normal);

    stel(12.4f);
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    EXPECT_EQ(SensorsInAlarm(), 1);

    // Still above: the acknowledgement leaves it.
    EXPECT_EQ(AcknowledgeAlarmStates(2), 0);
    EXPECT_EQ(SensorAlarms[1].state, Alarm);

    // Fallen back into the warning band: still in alarm until acknowledged.
    stel(6);
    Alarms_Minute();
    Alarms_Scan();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    EXPECT_EQ(AlarmStatusText(), "ALARM: 1/ H2S Digester STEL 12.40 ppm \u2265 10.00");

    EXPECT_EQ(AcknowledgeAlarmStates(2), 1);
    EXPECT_EQ(SensorAlarms[1].state, Warning);
    EXPECT_EQ(AlarmStatusText(), "");

    stel(1);
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[1].state, Normal);

    std::vector<std::string> states;
    for (const std::string& line : LogLines())
        states.push_back(line.substr(line.find('\t') + 1, 1) + " " + StateOf(line));
    EXPECT_EQ(states, (std::vector<std::string>{"2 WARNING", "2 NORMAL", "1 ALARM",
                                                "1 ACKNOWLEDGED (Level 2)", "1 WARNING", "1 NORMAL"}));
}

TEST_F(AlarmsTest, TheWorstFigureOfAllRunningShiftsIsNamed) {
    Shifts[3].Running = 1;
    SensorLimits[1] = {.Av8Hr = 2, .Stel = 10, .Ceiling = 50};
    Sensors[1].Av8Hr[1] = 1.5f; // warning, 75 %
    Sensors[1].Stel[1][0] = 9;  // warning, 90 %
    Sensors[1].Av8Hr[3] = 2.1f; // alarm, 105 %
    Sensors[1].Stel[3][0] = 11; // alarm, 110 %: the furthest above its limit
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[1].cause.figure, AlarmFigure::Stel);
    EXPECT_EQ(SensorAlarms[1].cause.shift, 3);
    EXPECT_FLOAT_EQ(SensorAlarms[1].cause.value, 11);
}

TEST_F(AlarmsTest, EveryMinuteTheStateGoesToEachValidAlarmTag) {
    SensorLimits[1] = {.Stel = 10, .AlarmTag = 7};
    SensorLimits[2] = {.Stel = 10, .AlarmTag = 1024};
    SensorLimits[3] = {.Stel = 10, .AlarmTag = 1025}; // no such input tag: never written
    Sensors[1].Stel[1][0] = 1;
    Sensors[2].Stel[1][0] = 6;
    Sensors[3].Stel[1][0] = 11;
    Alarms_Minute();
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{6, 0.0f}, {1023, 1.0f}}));

    // A latched alarm is sent as an alarm after its figure has fallen back.
    tags.inputWrites.clear();
    Sensors[1].Stel[1][0] = 10;
    Alarms_Minute();
    Sensors[1].Stel[1][0] = 0;
    Alarms_Minute();
    EXPECT_EQ(tags.inputWrites,
              (std::vector<std::pair<int32_t, float>>{{6, 2.0f}, {1023, 1.0f}, {6, 2.0f}, {1023, 1.0f}}));
    // Scans alone never write the tags.
    tags.inputWrites.clear();
    Alarms_Scan();
    EXPECT_TRUE(tags.inputWrites.empty());
}

TEST_F(AlarmsTest, AFailingTagIsReportedAndTheStatesStillChange) {
    SensorLimits[1] = {.Stel = 10, .AlarmTag = 7};
    Sensors[1].Stel[1][0] = 20;
    tags.fail = true;
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    EXPECT_TRUE(reporter.Contains("Alarm_Outputs"));
}

TEST_F(AlarmsTest, TheLogLineHoldsTimeSensorShiftFigureValueLimitAndState) {
    FigureCheck stel{.figure = AlarmFigure::Stel, .shift = 2, .level = Alarm, .value = 12.4f, .limit = 10};
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 3, 5, 7, 8, 9), 1, stel, "ALARM", 3600),
              "2004-03-05T07:08:09+01:00\t1\tH2S Digester\tShift 2\tSTEL\t12.40\t10.00\tALARM");
    FigureCheck ceiling{.figure = AlarmFigure::Ceiling, .level = Warning, .value = 5, .limit = 8};
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 12, 31, 23, 59, 59), 3, ceiling, "WARNING", -5 * 3600),
              "2004-12-31T23:59:59-05:00\t3\tCO Boiler\t-\tCeiling\t5.00\t8.00\tWARNING");
    // Limits taken away while in alarm: the return to normal names no figure.
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 1, 2, 3, 4, 5), 2, FigureCheck{}, "NORMAL", 0),
              "2004-01-02T03:04:05+00:00\t2\tNH3 Press\t-\t-\t-\t-\tNORMAL");
}

// The night the clocks go back, 02:10 happens twice: the live stamp takes the pass of the
// instant it was written at, so the log reads in order.
TEST_F(AlarmsTest, TheRepeatedHourIsLoggedWithThePassItHappenedIn) {
    const ScopedTimeZone berlin("Europe/Berlin");
    const double twoTen = MakeDate(2026, 10, 25, 2, 10, 0);
    const int64_t firstPass = 1792887000;  // 2026-10-25 00:10 UTC
    const int64_t secondPass = 1792890600; // 2026-10-25 01:10 UTC
    FigureCheck ceiling{.figure = AlarmFigure::Ceiling, .level = Alarm, .value = 5, .limit = 4};
    EXPECT_EQ(AlarmLogLine(twoTen, 1, ceiling, "ALARM", UtcOffsetOf(twoTen, firstPass)).substr(0, 25),
              "2026-10-25T02:10:00+02:00");
    EXPECT_EQ(AlarmLogLine(twoTen, 1, ceiling, "NORMAL", UtcOffsetOf(twoTen, secondPass)).substr(0, 25),
              "2026-10-25T02:10:00+01:00");
}

TEST_F(AlarmsTest, TheLogIsAppendedAndEachLineIsOnDiskAtOnce) {
    const ScopedTimeZone berlin("Europe/Berlin");
    { std::ofstream(AlarmLogPath()) << "earlier line\n"; }
    clock.Set(2004, 3, 5, 7, 30, 15);
    SensorLimits[3].Ceiling = 10;
    Sensors[3].Current = 10;
    Alarms_Scan();
    // Read while the program goes on: the line is already in the file.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "earlier line", "2004-03-05T07:30:15+01:00\t3\tCO Boiler\t-\tCeiling\t10.00\t10.00\tALARM"}));
    // No change, no line.
    Alarms_Scan();
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(AlarmsTest, ALoggedChangeSurvivesTheProgramBeingKilledRightAfterIt) {
    const ScopedTimeZone newYork("America/New_York");
    clock.Set(2004, 3, 5, 7, 30, 15);
    SensorLimits[2].Ceiling = 4;
    Sensors[2].Current = 5;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Nothing after the scan gets a chance to flush: no return, no exit handlers.
        Alarms_Scan();
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"2004-03-05T07:30:15-05:00\t2\tNH3 Press\t-\tCeiling\t5.00\t4.00\tALARM"});
}

TEST_F(AlarmsTest, ALogThatCannotBeWrittenIsReportedAndTheStateStillChanges) {
    SetProgramFolder(folder_ + "/missing");
    SensorLimits[1].Ceiling = 1;
    Sensors[1].Current = 2;
    Alarms_Scan();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    EXPECT_TRUE(reporter.Contains("Alarm_Log"));
}

// Writes to any file stop at its size now plus `room` bytes while the object lives, as a
// disk that fills up does: the write that crosses the line is cut short, the next fails.
class FileSizeLimit {
  public:
    FileSizeLimit(const std::string& path, off_t room) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit tight{static_cast<rlim_t>(std::filesystem::file_size(path) + room), old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AlarmsTest, LinesThatCannotBeWrittenWaitAndNoHalfLineIsLeft) {
    const ScopedTimeZone utc("UTC");
    { std::ofstream(AlarmLogPath()) << "earlier line\n"; }
    for (long n = 1; n <= 3; ++n)
        SensorLimits[n] = {.Ceiling = 10, .ActionLevel = 50};
    clock.Set(2004, 3, 5, 7, 30, 0);
    // Every scan moves all three sensors between WARNING and NORMAL: three lines a scan.
    const auto scan = [&](float value) {
        for (long n = 1; n <= 3; ++n)
            Sensors[n].Current = value;
        clock.AdvanceSeconds(5);
        Alarms_Scan();
    };
    {
        const FileSizeLimit full(AlarmLogPath(), 40); // room for part of the first line
        for (int k = 0; k < 4; ++k)
            scan(k % 2 == 0 ? 6.0f : 0.0f);
        // The cut-short write was taken back: nothing but whole lines in the file.
        EXPECT_EQ(ReadAll(AlarmLogPath()), "earlier line\n");
        // Reported once, not once a scan.
        ASSERT_EQ(reporter.texts.size(), 1u);
        EXPECT_EQ(reporter.texts[0].rfind("Alarm_Log, Line: 0, Error: ", 0), 0u) << reporter.texts[0];
    }
    scan(0.0f); // no change: only the waiting lines go out
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "earlier line");
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const int k = static_cast<int>(i - 1) / 3; // the scan, in order
        const long n = static_cast<long>(i - 1) % 3 + 1;
        EXPECT_EQ(lines[i].rfind("2004-03-05T07:30:" + std::string(k == 0 ? "05" : k == 1 ? "10" : k == 2 ? "15" : "20") +
                                     "+00:00\t" + std::to_string(n) + "\t",
                                 0),
                  0u);
        EXPECT_EQ(StateOf(lines[i]), k % 2 == 0 ? "WARNING" : "NORMAL");
    }
    EXPECT_TRUE(reporter.Contains("Alarm_Log, the alarm log is written again"));
}

// A long outage keeps lines up to the bound; what came beyond it is counted and said.
TEST_F(AlarmsTest, BeyondTheBoundLinesAreCountedAndReported) {
    const ScopedTimeZone utc("UTC");
    { std::ofstream(AlarmLogPath()) << "earlier line\n"; }
    constexpr int kSensors = 500;
    MakeSensors(kSensors);
    SizeLimits();
    for (long n = 1; n <= kSensors; ++n)
        SensorLimits[n] = {.Ceiling = 10, .ActionLevel = 50};
    constexpr int kScans = static_cast<int>(kMaxPendingAlarmLogLines / kSensors) + 3; // 1500 beyond
    {
        const FileSizeLimit full(AlarmLogPath(), 0);
        for (int k = 0; k < kScans; ++k) {
            for (long n = 1; n <= kSensors; ++n)
                Sensors[n].Current = k % 2 == 0 ? 6.0f : 0.0f;
            Alarms_Scan();
        }
    }
    reporter.texts.clear();
    Alarms_Scan();
    EXPECT_EQ(LogLines().size(), 1 + kMaxPendingAlarmLogLines);
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"Alarm_Log, Line: 0, Error: 61-1500 alarm log lines lost: the log could not "
                                        "be written and more changes came than can wait",
                                        "Alarm_Log, the alarm log is written again"}));
}

// A log that ends in half a line (the program killed part way through a write) gets the
// next line on a line of its own.
TEST_F(AlarmsTest, ALineIsNeverAppendedToHalfALine) {
    const ScopedTimeZone utc("UTC");
    { std::ofstream(AlarmLogPath()) << "earlier line\n2004-03-05T07:2"; }
    clock.Set(2004, 3, 5, 7, 30, 15);
    SensorLimits[3].Ceiling = 10;
    Sensors[3].Current = 10;
    Alarms_Scan();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "earlier line", "2004-03-05T07:2",
                              "2004-03-05T07:30:15+00:00\t3\tCO Boiler\t-\tCeiling\t10.00\t10.00\tALARM"}));
}

TEST_F(AlarmsTest, StatesFollowTheSensorCount) {
    SensorLimits[3] = {.Ceiling = 1};
    Sensors[3].Current = 5;
    Alarms_Scan();
    ASSERT_EQ(SensorAlarms[3].state, Alarm);
    MaxSensorNumber = 2;
    RedimSensors();
    Alarms_Scan();
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[3].Enabled = 1;
    Sensors[3].Current = 5;
    Alarms_Scan();
    // The sensor now numbered 3 is a new one: no limit, no latched alarm of its predecessor.
    EXPECT_EQ(SensorAlarms[3].state, Normal);
    EXPECT_EQ(SensorsInAlarm(), 0);
    EXPECT_TRUE(reporter.texts.empty());
}

} // namespace
} // namespace velmora::test
