/*
 * Tests the alarm engine: sensor figures (ceiling, 8-hour average, STEL, low reading) judged
 * against their limits, the latching state machine with acknowledgement, shelving and
 * out-of-service holds, the host tags that carry each state, and the tab-separated alarm log on
 * disk. AlarmsTest gives every test a fresh temporary program folder with three named sensors and
 * only shift 1 running. AlarmStatesTest adds a set clock and a ceiling of 10 wired to two tags, so
 * a test drives readings through Alarms_Scan and per-minute figures through Alarms_Minute. A
 * restart is played as ResetAlarms followed by RestoreAlarmHolds, which reads holds back from
 * their file. Failure paths use a real per-process file size limit and a forked child killed right
 * after a scan.
 */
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

#include <functional>

#include "engine/alarm_log.h"
#include "engine/alarms.h"
#include "engine/audit.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/texts.h"
#include "runtime/utc_offset.h"
#include "tests/engine/engine_fixture.h"
#include "tests/fakes/time_zone.h"

namespace velmora::test {
namespace {

using enum AlarmLevel;

// Shared fixture: the program folder, log and holds files live in a temporary directory that
// TearDown deletes, so no test sees another's files.
class AlarmsTest : public EngineTest {
  protected:
    // Order matters here: the folder is set before anything writes, decimal places before
    // SetPlaces, and sensors are made before they are named; SizeLimits follows MakeSensors as it
    // does wherever a test changes the sensor count.
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets the string's
        // writable buffer; afterwards `pattern` holds the name of the directory it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-alarms-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetProgramFolder(folder_);
        // Two places and ppm make logged values read like "12.00" and status texts end in "ppm".
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppm";
        SetPlaces();
        MakeSensors(3);
        Sensors[1].Name = "H2S Digester";
        Sensors[2].Name = "NH3 Press";
        Sensors[3].Name = "CO Boiler";
        SizeLimits();
        // Per-shift figures (8-hour average, STEL) count only for running shifts; a test that
        // needs another shift marks it running itself.
        Shifts[1].Running = 1;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(folder_, ignored);
    }

    // Reads the alarm log back line by line; with no log file the stream fails to open and the
    // result is empty.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(AlarmLogPath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The state field of a log line.
    static std::string StateOf(const std::string& line) {
        // Skips seven tabs, so the result is field 7, the state column; for
        // "t\t1\tname\t-\tCeiling\t12.00\t10.00\tALARM\t..." it returns "ALARM".
        size_t at = 0;
        for (int k = 0; k < 7; ++k)
            at = line.find('\t', at) + 1;
        // For the last field find gives npos, and substr then takes the rest of the line.
        return line.substr(at, line.find('\t', at) - at);
    }

    std::string folder_;
};

// One figure of sensor 1 against its limit, through the evaluation that checks it.
struct FigureCase {
    // Named in the failure message of the case.
    const char* what;
    AlarmFigure figure;
    int shift; // the shift whose figures are set; only shift 1 runs
    // `limit` of 0 or below means the figure has no limit (see the 1e6 ceiling and the negative
    // STEL cases); `value` is the figure's reading.
    float value, limit;
    // A percentage of the limit where the warning starts: ceiling 10 with 50 warns from 5; 0 gives
    // no warning band and 100 makes the warning start where the alarm does.
    int16_t action;
    AlarmLevel expected;
    // Unlike `action`, an absolute reading: with 20 here and a low limit of 19.5, a reading of 20
    // warns and 19.5 alarms.
    float lowAction = 0; // the low action level (a reading) of the low cases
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
        {"reading at the low limit", AlarmFigure::Low, 1, 19.5f, 19.5f, 0, Alarm, 20},
        {"reading below the low limit", AlarmFigure::Low, 1, 0, 19.5f, 0, Alarm, 20},
        {"reading at the low action level", AlarmFigure::Low, 1, 20, 19.5f, 0, Warning, 20},
        {"reading just above the low action level", AlarmFigure::Low, 1, 20.01f, 19.5f, 0, Normal, 20},
        {"low action level without a low limit", AlarmFigure::Low, 1, 20, 0, 0, Warning, 20},
        {"reading just above a low limit without an action level", AlarmFigure::Low, 1, 19.51f, 19.5f, 0,
         Normal, 0},
    };
    // Each case starts from cleared states and a fresh sensor 1, so a latched alarm of one case
    // cannot leak into the next.
    for (const FigureCase& c : cases) {
        ResetAlarms();
        Sensors[1] = SensorRec{};
        // Set explicitly, since a disabled sensor is not judged at all.
        Sensors[1].Enabled = 1;
        SensorLimits[1] = SensorLimitsRec{.ActionLevel = c.action};
        // Ceiling and low are judged on the current reading by each scan; the 8-hour average and
        // STEL are per shift and judged only by Alarms_Minute.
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
        case AlarmFigure::Low:
            Sensors[1].Current = c.value;
            SensorLimits[1].LowLimit = c.limit;
            SensorLimits[1].LowActionLevel = c.lowAction;
            Alarms_Scan();
            break;
        case AlarmFigure::None:
            break;
        }
        // Sensor 2 is checked too, so a verdict on sensor 1 must not spill onto its neighbour.
        EXPECT_EQ(SensorAlarms[1].state, c.expected) << c.what;
        EXPECT_EQ(SensorAlarms[2].state, Normal) << c.what;
    }
    // None of the cases may raise an error report.
    EXPECT_TRUE(reporter.texts.empty());
}

// Current 5 is above the ceiling of 1, yet neither pass may touch a sensor whose Enabled is 0.
TEST_F(AlarmsTest, ADisabledSensorIsNotEvaluated) {
    SensorLimits[2].Ceiling = 1;
    Sensors[2].Current = 5;
    Sensors[2].Enabled = 0;
    Alarms_Scan();
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[2].state, Normal);
}

// Each field of a log line, split at its tabs.
std::vector<std::string> FieldsOf(const std::string& line) {
    // Splits on tabs with getline; two tabs in a row give an empty field, while a tab at the very
    // end adds no empty field.
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// What Apply can do to sensor 1; Restart replays a program stop and start.
enum class Event { Up, Down, Acknowledge, Shelve, Unshelve, ShelvingOver, OutOfService, BackInService, Restart };

// Sensor 1 with a ceiling of 10, its alarm on tag 7 and its unacknowledged alarm on tag 8.
class AlarmStatesTest : public AlarmsTest {
  protected:
    // Tag numbers in the limits are counted from 1 and tags.input from 0, so tag 7 lands at index
    // 6 (compare the writes checked in TheTagsTake…).
    static constexpr int32_t kAlarmIndex = 6, kUnackIndex = 7;

    void SetUp() override {
        AlarmsTest::SetUp();
        // A set clock makes log stamps and shelving ends predictable; each Reading moves it 5
        // seconds.
        clock.Set(2026, 12, 13, 8, 0, 0);
        // ActionLevel 0 leaves no warning band, so readings of 1 and 12 move the sensor only
        // between normal and alarm.
        SensorLimits[1] = {.Ceiling = 10, .ActionLevel = 0, .AlarmTag = kAlarmIndex + 1, .UnackTag = kUnackIndex + 1};
    }
    // One scan 5 seconds after the last, with sensor 1 reading `value`.
    void Reading(float value) {
        clock.AdvanceSeconds(5);
        Sensors[1].Current = value;
        Alarms_Scan();
    }
    // Sensor 1 brought into `state` the way an operator would see it happen.
    void Enter(AlarmState from) {
        // Each case takes the shortest operator-visible path into `from`; the 2 and 3 passed with
        // "op" show up as the level field of the log line.
        switch (from) {
        case AlarmState::Normal:
            Reading(1);
            break;
        case AlarmState::ActiveUnacknowledged:
            Reading(12);
            break;
        case AlarmState::ActiveAcknowledged:
            Reading(12);
            AcknowledgeAlarmStates(2, "op");
            break;
        case AlarmState::ReturnedUnacknowledged:
            Reading(12);
            Reading(1);
            break;
        case AlarmState::Shelved: // the figure fell back while shelved
            Reading(12);
            ShelveAlarms(1, 60, "sensor cleaning", 2, "op");
            Reading(1);
            break;
        case AlarmState::OutOfService: // the figure still above its limit
            Reading(12);
            TakeOutOfService(1, "calibration", 3, "op");
            break;
        }
    }
    // Applies one event to sensor 1; shelvings last 60 minutes and shelving, acknowledging and
    // service changes use the same levels and user as Enter.
    void Apply(Event event) {
        switch (event) {
        case Event::Up:
            Reading(12);
            break;
        case Event::Down:
            Reading(1);
            break;
        case Event::Acknowledge:
            AcknowledgeAlarmStates(2, "op");
            break;
        case Event::Shelve:
            ShelveAlarms(1, 60, "sensor cleaning", 2, "op");
            break;
        case Event::Unshelve:
            UnshelveAlarms(1, 2, "op");
            break;
        case Event::ShelvingOver:
            // 61 minutes passes the 60-minute shelving end; the scan is what notices it.
            clock.AdvanceMinutes(61);
            Alarms_Scan();
            break;
        case Event::OutOfService:
            TakeOutOfService(1, "calibration", 3, "op");
            break;
        case Event::BackInService:
            ReturnToService(1, 3, "op");
            break;
        // The reading is kept across ResetAlarms so the scan after RestoreAlarmHolds judges the
        // same figure again; only holds read back from the file survive, not latched or
        // acknowledged states.
        case Event::Restart: {
            const float reading = Sensors[1].Current;
            ResetAlarms();
            clock.AdvanceSeconds(30);
            RestoreAlarmHolds();
            Sensors[1].Current = reading;
            Alarms_Scan();
            break;
        }
        }
    }
    // The events of the log lines from line `from` on, joined by ",".
    std::string EventsFrom(size_t from) const {
        std::string events;
        const std::vector<std::string> lines = LogLines();
        for (size_t i = from; i < lines.size(); ++i) {
            const std::vector<std::string> f = FieldsOf(lines[i]);
            events += (events.empty() ? "" : ",") + (f.size() > 8 ? f[8] : "?");
        }
        return events;
    }
};

TEST_F(AlarmStatesTest, EveryStateMeetsEveryEvent) {
    using enum AlarmState;
    using E = Event;
    // alarmTag carries 2 while an annunciated alarm stands (active or returned) and 0 otherwise,
    // held states included; unackTag carries 1 while something waits for acknowledgement.
    const struct {
        AlarmState from;
        Event event;
        AlarmState to;
        float alarmTag, unackTag;
        const char* logged;
    } cases[] = {
        {Normal, E::Up, ActiveUnacknowledged, 2, 1, "Limit reached"},
        {Normal, E::Down, Normal, 0, 0, ""},
        {Normal, E::Acknowledge, Normal, 0, 0, ""},
        {Normal, E::Shelve, Shelved, 0, 0, "Shelved"},
        {Normal, E::Unshelve, Normal, 0, 0, ""},
        {Normal, E::ShelvingOver, Normal, 0, 0, ""},
        {Normal, E::OutOfService, OutOfService, 0, 0, "Out of service"},
        {Normal, E::BackInService, Normal, 0, 0, ""},
        {Normal, E::Restart, Normal, 0, 0, ""},

        {ActiveUnacknowledged, E::Up, ActiveUnacknowledged, 2, 1, ""},
        {ActiveUnacknowledged, E::Down, ReturnedUnacknowledged, 2, 1, "Below limit"},
        {ActiveUnacknowledged, E::Acknowledge, ActiveAcknowledged, 2, 0, "Acknowledged"},
        {ActiveUnacknowledged, E::Shelve, Shelved, 0, 0, "Shelved"},
        {ActiveUnacknowledged, E::Unshelve, ActiveUnacknowledged, 2, 1, ""},
        {ActiveUnacknowledged, E::ShelvingOver, ActiveUnacknowledged, 2, 1, ""},
        {ActiveUnacknowledged, E::OutOfService, OutOfService, 0, 0, "Out of service"},
        {ActiveUnacknowledged, E::BackInService, ActiveUnacknowledged, 2, 1, ""},
        {ActiveUnacknowledged, E::Restart, ActiveUnacknowledged, 2, 1, "Limit reached"},

        {ActiveAcknowledged, E::Up, ActiveAcknowledged, 2, 0, ""},
        {ActiveAcknowledged, E::Down, Normal, 0, 0, "Below limit"},
        {ActiveAcknowledged, E::Acknowledge, ActiveAcknowledged, 2, 0, ""},
        {ActiveAcknowledged, E::Shelve, Shelved, 0, 0, "Shelved"},
        {ActiveAcknowledged, E::Unshelve, ActiveAcknowledged, 2, 0, ""},
        {ActiveAcknowledged, E::ShelvingOver, ActiveAcknowledged, 2, 0, ""},
        {ActiveAcknowledged, E::OutOfService, OutOfService, 0, 0, "Out of service"},
        {ActiveAcknowledged, E::BackInService, ActiveAcknowledged, 2, 0, ""},
        // An acknowledgement is not kept over a restart: the alarm still standing is new.
        {ActiveAcknowledged, E::Restart, ActiveUnacknowledged, 2, 1, "Limit reached"},

        {ReturnedUnacknowledged, E::Up, ActiveUnacknowledged, 2, 1, "Limit reached"},
        {ReturnedUnacknowledged, E::Down, ReturnedUnacknowledged, 2, 1, ""},
        {ReturnedUnacknowledged, E::Acknowledge, Normal, 0, 0, "Acknowledged"},
        {ReturnedUnacknowledged, E::Shelve, Shelved, 0, 0, "Shelved"},
        {ReturnedUnacknowledged, E::Unshelve, ReturnedUnacknowledged, 2, 1, ""},
        {ReturnedUnacknowledged, E::ShelvingOver, ReturnedUnacknowledged, 2, 1, ""},
        {ReturnedUnacknowledged, E::OutOfService, OutOfService, 0, 0, "Out of service"},
        {ReturnedUnacknowledged, E::BackInService, ReturnedUnacknowledged, 2, 1, ""},
        {ReturnedUnacknowledged, E::Restart, Normal, 0, 0, ""},

        // Held: still measured and logged, never annunciated.
        {Shelved, E::Up, Shelved, 0, 0, "Limit reached"},
        {Shelved, E::Down, Shelved, 0, 0, ""},
        {Shelved, E::Acknowledge, Shelved, 0, 0, ""},
        {Shelved, E::Shelve, Shelved, 0, 0, "Shelved"},
        {Shelved, E::Unshelve, Normal, 0, 0, "Unshelved"},
        {Shelved, E::ShelvingOver, Normal, 0, 0, "Shelving ended"},
        {Shelved, E::OutOfService, OutOfService, 0, 0, "Out of service"},
        {Shelved, E::BackInService, Shelved, 0, 0, ""},
        {Shelved, E::Restart, Shelved, 0, 0, "Restart"},

        {OutOfService, E::Up, OutOfService, 0, 0, ""},
        {OutOfService, E::Down, OutOfService, 0, 0, "Below limit"},
        {OutOfService, E::Acknowledge, OutOfService, 0, 0, ""},
        {OutOfService, E::Shelve, OutOfService, 0, 0, ""},
        {OutOfService, E::Unshelve, OutOfService, 0, 0, ""},
        {OutOfService, E::ShelvingOver, OutOfService, 0, 0, ""},
        {OutOfService, E::OutOfService, OutOfService, 0, 0, ""},
        // Back in service with the figure still above its limit: annunciated afresh.
        {OutOfService, E::BackInService, ActiveUnacknowledged, 2, 1, "Back in service,Limit reached"},
        // After a restart a held figure's standing breach is logged again, held.
        {OutOfService, E::Restart, OutOfService, 0, 0, "Restart,Limit reached"},
    };
    // Six states times nine events: adding a state or an event stops the build until the table has
    // a row for every pair.
    static_assert(std::size(cases) == 6 * 9);
    for (const auto& c : cases) {
        // Enums are printed as numbers, their order in AlarmState and Event.
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << ", event "
                                        << static_cast<int>(c.event));
        ResetAlarms();
        // Without this a hold from the previous case would come back in this case's Restart event.
        std::filesystem::remove(AlarmHoldsPath());
        Enter(c.from);
        // An ASSERT here ends the whole test: if Enter cannot reach a state, the cases after it
        // would prove nothing.
        ASSERT_EQ(SensorAlarmState(1), c.from);
        // Lines before this count belong to Enter; only the event's own lines are compared.
        const size_t before = LogLines().size();
        Apply(c.event);
        EXPECT_EQ(SensorAlarmState(1), c.to);
        EXPECT_EQ(tags.input[kAlarmIndex], c.alarmTag);
        EXPECT_EQ(tags.input[kUnackIndex], c.unackTag);
        EXPECT_EQ(EventsFrom(before), c.logged);
    }
    // The message after << is built only on failure, when texts has an entry to show.
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// A STEL passing its limit while the ceiling is already in alarm is a line of its own,
// and the acknowledgement names what it acknowledged and what stays active.
TEST_F(AlarmStatesTest, EachFigureCrossingIsItsOwnLineAndAnAcknowledgementSaysWhatItDid) {
    // A STEL limit of 5 next to the ceiling of 10: the scan at 12 breaches the ceiling, the STEL
    // then passes 5 at one minute and falls back at the next.
    SensorLimits[1].Stel = 5;
    Reading(12);
    Sensors[1].Stel[1][0] = 6;
    Alarms_Minute();
    Sensors[1].Stel[1][0] = 4;
    Alarms_Minute();
    // The sensor's state follows the ceiling still in alarm, not the STEL that has returned.
    ASSERT_EQ(SensorAlarmState(1), AlarmState::ActiveUnacknowledged);

    const AcknowledgeOutcome ack = AcknowledgeAlarmStates(2, "shift lead");
    // Both figures were waiting; one of them, the ceiling, is still above its limit and stays
    // active.
    EXPECT_EQ(ack.acknowledged, 2);
    EXPECT_EQ(ack.stillActive, 1);
    EXPECT_EQ(ack.text, "Acknowledged: 1/ H2S Digester Ceiling, 1/ H2S Digester STEL (Shift 1).\r\n"
                        "Still active, until back below the limit: 1/ H2S Digester Ceiling.");
    // Nothing left to acknowledge: said, not silent.
    const AcknowledgeOutcome again = AcknowledgeAlarmStates(2, "shift lead");
    EXPECT_EQ(again.acknowledged, 0);
    EXPECT_EQ(again.text, "No alarm is waiting for acknowledgement.\r\n"
                          "Still active, until back below the limit: 1/ H2S Digester Ceiling.");
    // The acknowledged ceiling going back below its limit ends in Normal without a further
    // acknowledgement.
    Reading(1);
    EXPECT_EQ(SensorAlarmState(1), AlarmState::Normal);

    std::vector<std::string> seen;
    for (const std::string& line : LogLines()) {
        const std::vector<std::string> f = FieldsOf(line);
        // Every line, whoever wrote it, has the full field count, absent fields written as "-".
        ASSERT_EQ(f.size(), alarm_log::kFieldCount) << line;
        // Level and user are "-" on lines the engine wrote by itself and carry the acknowledging
        // level and user otherwise.
        seen.push_back(f[alarm_log::kFigure] + "|" + f[alarm_log::kValue] + "|" + f[alarm_log::kState] + "|" +
                       f[alarm_log::kEvent] + "|" + f[alarm_log::kLevel] + "|" + f[alarm_log::kUser]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Ceiling|12.00|ALARM|Limit reached|-|-",
                        "STEL|6.00|ALARM|Limit reached|-|-",
                        "STEL|4.00|RETURNED UNACKNOWLEDGED|Below limit|-|-",
                        "Ceiling|12.00|ALARM ACKNOWLEDGED|Acknowledged|2|shift lead",
                        "STEL|4.00|NORMAL|Acknowledged|2|shift lead",
                        "Ceiling|1.00|NORMAL|Below limit|-|-",
                    }));
    // The audit trail holds each acknowledgement, of which figure, from which state.
    std::vector<std::string> audit;
    // Each acknowledged figure gives one audit note with the state it left and the state it
    // entered.
    for (const AuditNote& note : PendingAudit())
        audit.push_back(note.event + "|" + note.subject + "|" + note.oldValue + "|" + note.newValue);
    EXPECT_EQ(audit, (std::vector<std::string>{
                         "Alarm acknowledged|Sensor 1 \"H2S Digester\" Ceiling|ALARM|ALARM ACKNOWLEDGED",
                         "Alarm acknowledged|Sensor 1 \"H2S Digester\" STEL|RETURNED UNACKNOWLEDGED|NORMAL",
                     }));
}

// A warning stays a non-latching advisory, low limits included: it follows the reading
// both ways and never waits for anyone.
TEST_F(AlarmStatesTest, AWarningFollowsTheFigureAndALowAlarmLatchesLikeAnyOther) {
    // No ceiling this time: low limit 19.5 and low action level 20, a warning band from 19.5 up to
    // 20.
    SensorLimits[1] = {.ActionLevel = 0, .AlarmTag = kAlarmIndex + 1, .LowLimit = 19.5f, .LowActionLevel = 20,
                       .UnackTag = kUnackIndex + 1};
    Reading(20.9f);
    // 19.8 lies in the band: a warning, which does not ask for acknowledgement.
    Reading(19.8f);
    EXPECT_EQ(SensorAlarms[1].state, Warning);
    EXPECT_EQ(tags.input[kUnackIndex], 0.0f);
    // Back above 20 the warning ends at once, logged as "Warning ended".
    Reading(20.9f);
    EXPECT_EQ(SensorAlarms[1].state, Normal);
    Reading(18.2f);
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ActiveUnacknowledged);
    // Status text: level, sensor number and name, figure, reading with units, the ≤ sign and the
    // low limit.
    EXPECT_EQ(AlarmStatusText(), "ALARM: 1/ H2S Digester Low 18.20 ppm \u2264 19.50");
    EXPECT_EQ(tags.input[kAlarmIndex], 2.0f);
    EXPECT_EQ(tags.input[kUnackIndex], 1.0f);
    Reading(20.9f);
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ReturnedUnacknowledged);
    // A sensor that gives no reading reads 0: not a measurement of too little oxygen.
    Sensors[1].ReadFailing = true;
    // With ReadFailing set the 0 reading changes nothing: no state change and, as the log check
    // shows, no line.
    Reading(0);
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ReturnedUnacknowledged);

    std::vector<std::string> seen;
    for (const std::string& line : LogLines()) {
        const std::vector<std::string> f = FieldsOf(line);
        seen.push_back(f[alarm_log::kFigure] + "|" + f[alarm_log::kState] + "|" + f[alarm_log::kEvent]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Low|WARNING|Warning", "Low|NORMAL|Warning ended",
                                              "Low|ALARM|Limit reached", "Low|RETURNED UNACKNOWLEDGED|Below limit"}));
}

TEST_F(AlarmStatesTest, AShelvingShowsItsTimeLeftEndsByItselfAndOutlastsARestart) {
    // A setting of 2 hours caps a shelving at 120 minutes, so 121 is refused with the state left
    // as it was.
    MaxShelveHoursSetting = 2;
    Reading(12);
    EXPECT_EQ(ShelveAlarms(1, 121, "cleaning", 2, "op"), "An alarm can be shelved for 1 minute to 2 hours.");
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ActiveUnacknowledged);
    // Tab and line break in the reason become spaces in the log line checked further down.
    ASSERT_EQ(ShelveAlarms(1, 90, "filter\tchange\nbay 3", 2, "op"), "");
    // Time left is counted from the end time: 90 minutes reads as 1 h 30 min.
    EXPECT_EQ(SensorAlarmNote(1), "Shelved, 1 h 30 min left");
    // Still measured: the reading's crossings are logged while shelved.
    Reading(1);
    clock.AdvanceMinutes(60);
    Alarms_Scan();
    EXPECT_EQ(SensorAlarmNote(1), "Shelved, 0 h 30 min left");

    // The program stops and starts again 10 minutes later: still shelved, to the same end.
    ResetAlarms();
    clock.AdvanceMinutes(10);
    // The shelving end is kept as a point in time, so 10 minutes down shortens what is left from
    // 30 to 20 minutes.
    RestoreAlarmHolds();
    EXPECT_EQ(SensorAlarmState(1), AlarmState::Shelved);
    EXPECT_EQ(SensorAlarmNote(1), "Shelved, 0 h 20 min left");
    // Breaching while shelved is logged ("SHELVED|Limit reached") but the alarm tag stays 0.
    Reading(12);
    EXPECT_EQ(tags.input[kAlarmIndex], 0.0f);

    // The end passes while running: the alarm standing is annunciated again.
    clock.AdvanceMinutes(20);
    Alarms_Scan();
    EXPECT_EQ(SensorAlarmState(1), AlarmState::ActiveUnacknowledged);
    EXPECT_EQ(tags.input[kAlarmIndex], 2.0f);

    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> shelved = FieldsOf(lines[1]);
    EXPECT_EQ(shelved, (std::vector<std::string>{"2026-12-13T08:00:05+00:00", "1", "H2S Digester", "-", "-", "-",
                                                 "-", "SHELVED", "Shelved", "2", "op", "filter change bay 3",
                                                 "2026-12-13T09:30:05+00:00"}));
    std::vector<std::string> events;
    for (const std::string& line : lines)
        events.push_back(FieldsOf(line)[alarm_log::kState] + "|" + FieldsOf(line)[alarm_log::kEvent]);
    EXPECT_EQ(events, (std::vector<std::string>{"ALARM|Limit reached", "SHELVED|Shelved", "SHELVED|Below limit",
                                                "SHELVED|Restart", "SHELVED|Limit reached", "NORMAL|Shelving ended",
                                                "ALARM|Limit reached"}));
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// Three holds of different ends are written to the holds file before the damaged line is added.
TEST_F(AlarmStatesTest, AfterARestartHoldsWhoseTimeRanOutEndAndDamagedLinesAreReported) {
    MakeSensors(3);
    SizeLimits();
    ASSERT_EQ(ShelveAlarms(1, 30, "cleaning", 2, "op"), "");
    ASSERT_EQ(ShelveAlarms(2, 120, "filter", 2, "op"), "");
    ASSERT_EQ(TakeOutOfService(3, "removed for repair", 3, "tech"), "");
    {
        // A line whose time field does not parse; the report names it by its line number in the
        // file.
        std::ofstream(AlarmHoldsPath(), std::ios::app) << "2\tS\tnot a time\t2\top\tfilter\n";
    }
    ResetAlarms();
    // 45 minutes on: sensor 1's 30-minute shelving has run out, sensor 2's 120 minutes have not,
    // and out of service has no end.
    clock.AdvanceMinutes(45);
    RestoreAlarmHolds();
    EXPECT_EQ(SensorAlarmState(1), AlarmState::Normal); // its 30 minutes are over
    EXPECT_EQ(SensorAlarmState(2), AlarmState::Shelved);
    EXPECT_EQ(SensorAlarmState(3), AlarmState::OutOfService);
    EXPECT_EQ(SensorAlarms[3].holdReason, "removed for repair");
    // One report, for the damaged line; the expired shelving ends without one.
    ASSERT_EQ(reporter.texts.size(), 1u);
    EXPECT_NE(reporter.texts[0].find("line 5 is damaged"), std::string::npos) << reporter.texts[0];
    // The file now keeps only what holds: another restart restores the same.
    ResetAlarms();
    RestoreAlarmHolds();
    EXPECT_EQ(SensorAlarmState(1), AlarmState::Normal);
    EXPECT_EQ(SensorAlarmState(2), AlarmState::Shelved);
    EXPECT_EQ(SensorAlarmState(3), AlarmState::OutOfService);
    EXPECT_EQ(CountAlarms().shelved, 1);
    EXPECT_EQ(AlarmCountsText(CountAlarms()), "1 shelved, 1 out of service");
}

TEST_F(AlarmStatesTest, HoldsAreRefusedWithAReasonAndChangeNothing) {
    const struct {
        const char* what;
        std::function<std::string()> act;
        const char* refusal;
    } cases[] = {
        {"no sensor 0", [] { return ShelveAlarms(0, 30, "x", 2, ""); }, "There is no sensor 0."},
        {"no sensor 4", [] { return TakeOutOfService(4, "x", 3, ""); }, "There is no sensor 4."},
        {"no minutes", [] { return ShelveAlarms(1, 0, "x", 2, ""); }, "An alarm can be shelved for 1 minute to 8 hours."},
        {"longer than allowed", [] { return ShelveAlarms(1, 8 * 60 + 1, "x", 2, ""); },
         "An alarm can be shelved for 1 minute to 8 hours."},
        {"no reason to shelve", [] { return ShelveAlarms(1, 30, " \t", 2, ""); }, "Shelving needs a reason."},
        {"no reason for out of service", [] { return TakeOutOfService(1, "", 3, ""); },
         "Taking a sensor out of service needs a reason."},
        {"not shelved", [] { return UnshelveAlarms(1, 2, ""); }, "Sensor 1 is not shelved."},
        {"not out of service", [] { return ReturnToService(1, 3, ""); }, "Sensor 1 is not out of service."},
    };
    // A latched alarm first, so every refusal is checked against a state that could have changed.
    Reading(12);
    for (const auto& c : cases) {
        EXPECT_EQ(c.act(), c.refusal) << c.what;
        EXPECT_EQ(SensorAlarmState(1), AlarmState::ActiveUnacknowledged) << c.what;
    }
    // The only line is the breach of Reading(12), and no holds file was created: refusals write
    // nothing.
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(AlarmHoldsPath()));
}

TEST_F(AlarmsTest, TheWorstFigureOfAllRunningShiftsIsNamed) {
    // With shifts 1 and 3 running, both shifts' figures are judged and the cause names the one
    // furthest above its limit relative to that limit.
    Shifts[3].Running = 1;
    SensorLimits[1] = {.Av8Hr = 2, .Stel = 10, .Ceiling = 50};
    Sensors[1].Av8Hr[1] = 1.5f; // warning, 75 %
    Sensors[1].Stel[1][0] = 9;  // warning, 90 %
    Sensors[1].Av8Hr[3] = 2.1f; // alarm, 105 %
    Sensors[1].Stel[3][0] = 11; // alarm, 110 %: the furthest above its limit
    Alarms_Minute();
    // STEL 11 over 10 is 110 %, ahead of the 8-hour average 2.1 over 2 at 105 %.
    EXPECT_EQ(SensorAlarms[1].cause.figure, AlarmFigure::Stel);
    EXPECT_EQ(SensorAlarms[1].cause.shift, 3);
    EXPECT_FLOAT_EQ(SensorAlarms[1].cause.value, 11);
}

// The host hears of a change in the pass it happens, and of nothing else: a full site
// costs no tag writes while nothing changes.
TEST_F(AlarmsTest, TheTagsTakeEachChangeInThePassItHappensAndOnlyThen) {
    // Tags 7 and 8 are indices 6 and 7, tag 1024 is index 1023; tag 1025 and -1 fall outside the
    // input tags and are never written.
    SensorLimits[1] = {.Stel = 10, .Ceiling = 20, .AlarmTag = 7, .UnackTag = 8};
    SensorLimits[2] = {.Stel = 10, .AlarmTag = 1024};
    SensorLimits[3] = {.Stel = 10, .AlarmTag = 1025, .UnackTag = -1}; // no such input tags: never written
    Sensors[1].Stel[1][0] = 1;
    Sensors[2].Stel[1][0] = 6;
    Sensors[3].Stel[1][0] = 11;
    Alarms_Scan(); // the first pass tells the host every state
    // The first scan writes each sensor's current state once, 0 for normal, even though nothing
    // changed yet.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{6, 0.0f}, {7, 0.0f}, {1023, 0.0f}}));
    tags.inputWrites.clear();
    Alarms_Minute();
    // The minute sees sensor 2's STEL at 6 of 10, a warning, written as 1; sensor 3's alarm has no
    // valid tag and sensor 1 stays normal.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{1023, 1.0f}}));

    // A ceiling breach reaches the tags in its own scan, not with the minute.
    tags.inputWrites.clear();
    Sensors[1].Current = 25;
    Alarms_Scan();
    // 25 over the ceiling of 20 writes 2 to the alarm tag and 1 to the unacknowledged tag in the
    // same scan.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{6, 2.0f}, {7, 1.0f}}));
    tags.inputWrites.clear();
    Alarms_Scan();
    Alarms_Minute();
    // Passes with no change write nothing.
    EXPECT_TRUE(tags.inputWrites.empty());
    AcknowledgeAlarmStates(2);
    // Acknowledging clears only the unacknowledged tag; the alarm tag keeps 2.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{7, 0.0f}}));

    // Another tag chosen in the setup gets the state at once.
    tags.inputWrites.clear();
    SensorLimits[1].AlarmTag = 9;
    Alarms_Scan();
    // Changing the alarm tag in the setup sends the current state to the new index 8 on the next
    // scan.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{8, 2.0f}}));
}

TEST_F(AlarmsTest, AFailingTagIsReportedAndTheStatesStillChange) {
    SensorLimits[1] = {.Stel = 10, .AlarmTag = 7};
    Sensors[1].Stel[1][0] = 20;
    // Every tag write fails while this is set; the state must change regardless.
    tags.fail = true;
    Alarms_Minute();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    // The failure is reported under "Alarm_Outputs".
    EXPECT_TRUE(reporter.Contains("Alarm_Outputs"));
    // Tried again with the next minute, not at every scan in between.
    reporter.texts.clear();
    Alarms_Scan();
    EXPECT_TRUE(reporter.texts.empty());
    tags.fail = false;
    Alarms_Scan();
    // Scans between minutes do not retry the failed write.
    EXPECT_TRUE(tags.inputWrites.empty());
    Alarms_Minute();
    // The next minute retries and the alarm tag gets its 2.
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{6, 2.0f}}));
}

TEST_F(AlarmsTest, TheLogLineHoldsTimeSensorShiftFigureValueLimitStateAndWhoDidWhatWhy) {
    FigureCheck stel{.figure = AlarmFigure::Stel, .shift = 2, .level = Alarm, .value = 12.4f, .limit = 10};
    // Arguments are time, sensor, figure check, state text and the UTC offset in seconds; 3600
    // prints +01:00 with the wall time unchanged, and fields not given are "-".
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 3, 5, 7, 8, 9), 1, stel, "ALARM", 3600),
              "2004-03-05T07:08:09+01:00\t1\tH2S Digester\tShift 2\tSTEL\t12.40\t10.00\tALARM\t-\t-\t-\t-\t-");
    // Tabs and line breaks of a name or a reason would split the line: spaces instead.
    Sensors[2].Name = "NH3\tPress";
    // \r\n becomes two spaces, one for each character, so the line keeps one field per tab.
    const std::string shelved =
        AlarmLogLine(MakeDate(2004, 3, 5, 7, 8, 9), 2, FigureCheck{}, "SHELVED", 0,
                     {.event = "Shelved", .level = 2, .user = "op", .reason = "filter\r\nchange",
                      .shelvedUntilUtc = 1078474089 + 3600});
    EXPECT_EQ(shelved, "2004-03-05T07:08:09+00:00\t2\tNH3 Press\t-\t-\t-\t-\tSHELVED\tShelved\t2\top\tfilter  change\t"
                       "2004-03-05T09:08:09+00:00");
    Sensors[2].Name = "NH3 Press";
    FigureCheck ceiling{.figure = AlarmFigure::Ceiling, .level = Warning, .value = 5, .limit = 8};
    // -5 * 3600 prints -05:00; a ceiling has no shift, so the shift field is "-".
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 12, 31, 23, 59, 59), 3, ceiling, "WARNING", -5 * 3600),
              "2004-12-31T23:59:59-05:00\t3\tCO Boiler\t-\tCeiling\t5.00\t8.00\tWARNING\t-\t-\t-\t-\t-");
    // Limits taken away while in alarm: the return to normal names no figure.
    EXPECT_EQ(AlarmLogLine(MakeDate(2004, 1, 2, 3, 4, 5), 2, FigureCheck{}, "NORMAL", 0),
              "2004-01-02T03:04:05+00:00\t2\tNH3 Press\t-\t-\t-\t-\tNORMAL\t-\t-\t-\t-\t-");
}

// The night the clocks go back, 02:10 happens twice: the live stamp takes the pass of the
// instant it was written at, so the log reads in order.
TEST_F(AlarmsTest, TheRepeatedHourIsLoggedWithThePassItHappenedIn) {
    // The first 25 characters are the time stamp field.
    const ScopedTimeZone berlin("Europe/Berlin");
    // In this zone the same wall time occurs in two passes an hour apart, and only the UTC instant
    // tells them apart.
    const double twoTen = MakeDate(2026, 10, 25, 2, 10, 0);
    const int64_t firstPass = 1792887000;  // 2026-10-25 00:10 UTC
    const int64_t secondPass = 1792890600; // 2026-10-25 01:10 UTC
    FigureCheck ceiling{.figure = AlarmFigure::Ceiling, .level = Alarm, .value = 5, .limit = 4};
    // UtcOffsetOf picks the offset of the instant given: +02:00 in the first pass, +01:00 in the
    // second.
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
                  "earlier line", "2004-03-05T07:30:15+01:00\t3\tCO Boiler\t-\tCeiling\t10.00\t10.00\tALARM\tLimit reached\t-\t-\t-\t-"}));
    // No change, no line.
    Alarms_Scan();
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(AlarmsTest, ALoggedChangeSurvivesTheProgramBeingKilledRightAfterIt) {
    // Here the offset prints as -05:00.
    const ScopedTimeZone newYork("America/New_York");
    clock.Set(2004, 3, 5, 7, 30, 15);
    SensorLimits[2].Ceiling = 4;
    Sensors[2].Current = 5;
    // The child runs the scan and kills itself; only the parent continues with the checks and
    // TearDown.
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
    // The child must have died of SIGKILL, not returned or exited, for the check below to mean
    // anything.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"2004-03-05T07:30:15-05:00\t2\tNH3 Press\t-\tCeiling\t5.00\t4.00\tALARM\tLimit reached\t-\t-\t-\t-"});
}

TEST_F(AlarmsTest, ALogThatCannotBeWrittenIsReportedAndTheStateStillChanges) {
    // A folder that does not exist, so the log cannot be opened.
    SetProgramFolder(folder_ + "/missing");
    SensorLimits[1].Ceiling = 1;
    Sensors[1].Current = 2;
    Alarms_Scan();
    EXPECT_EQ(SensorAlarms[1].state, Alarm);
    // Reported under "Alarm_Log", while the state above still changed.
    EXPECT_TRUE(reporter.Contains("Alarm_Log"));
}

// Writes to any file stop at its size now plus `room` bytes while the object lives, as a
// disk that fills up does: the write that crosses the line is cut short, the next fails.
class FileSizeLimit {
  public:
    // The soft limit becomes the file's current size plus `room`, the hard limit stays, and
    // SIGXFSZ is ignored so an over-limit write fails with an error instead of ending the process.
    FileSizeLimit(const std::string& path, off_t room) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // file_size needs the file to exist; callers create the log before.
        const rlimit tight{static_cast<rlim_t>(std::filesystem::file_size(path) + room), old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tight);
    }
    // Puts back the old limit and the old SIGXFSZ handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    // The limits in force before the constructor.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Binary read of the whole file, so a partial last line shows exactly as it is on disk.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AlarmsTest, LinesThatCannotBeWrittenWaitAndNoHalfLineIsLeft) {
    const ScopedTimeZone utc("UTC");
    { std::ofstream(AlarmLogPath()) << "earlier line\n"; }
    // Ceiling 10 with action level 50: a reading of 6 warns and 0 is normal.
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
        // 40 bytes is less than one log line, so the first write is cut short and every later one
        // fails.
        const FileSizeLimit full(AlarmLogPath(), 40); // room for part of the first line
        for (int k = 0; k < 4; ++k)
            scan(k % 2 == 0 ? 6.0f : 0.0f);
        // The cut-short write was taken back: nothing but whole lines in the file.
        EXPECT_EQ(ReadAll(AlarmLogPath()), "earlier line\n");
        // Reported once, not once a scan.
        ASSERT_EQ(reporter.texts.size(), 1u);
        EXPECT_EQ(reporter.texts[0].rfind("Alarm_Log, Line: 0, Error: ", 0), 0u) << reporter.texts[0];
    }
    // The last scan set 0 already, so this scan adds no change and writes only the 12 lines held
    // back.
    scan(0.0f); // no change: only the waiting lines go out
    const std::vector<std::string> lines = LogLines();
    // The earlier line plus three sensors times four scans.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "earlier line");
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Line i comes from scan (i-1)/3 and sensor (i-1)%3+1: i = 5 is scan 1, sensor 2, stamped
        // 10 seconds in and NORMAL.
        const int k = static_cast<int>(i - 1) / 3; // the scan, in order
        const long n = static_cast<long>(i - 1) % 3 + 1;
        EXPECT_EQ(lines[i].rfind("2004-03-05T07:30:" + std::string(k == 0 ? "05" : k == 1 ? "10" : k == 2 ? "15" : "20") +
                                     "+00:00\t" + std::to_string(n) + "\t",
                                 0),
                  0u);
        EXPECT_EQ(StateOf(lines[i]), k % 2 == 0 ? "WARNING" : "NORMAL");
    }
    // The recovery is reported once the waiting lines are written.
    EXPECT_TRUE(reporter.Contains("Alarm_Log, the alarm log is written again"));
}

// A long outage keeps lines up to the bound; what came beyond it is counted and said.
TEST_F(AlarmsTest, BeyondTheBoundLinesAreCountedAndReported) {
    const ScopedTimeZone utc("UTC");
    { std::ofstream(AlarmLogPath()) << "earlier line\n"; }
    // 500 sensors all crossing in every scan fill the waiting lines quickly.
    constexpr int kSensors = 500;
    MakeSensors(kSensors);
    SizeLimits();
    for (long n = 1; n <= kSensors; ++n)
        SensorLimits[n] = {.Ceiling = 10, .ActionLevel = 50};
    // Three scans beyond the bound: 3 × 500 = 1500 lines that cannot wait.
    constexpr int kScans = static_cast<int>(kMaxPendingAlarmLogLines / kSensors) + 3; // 1500 beyond
    {
        // Room 0: every write fails while this lives.
        const FileSizeLimit full(AlarmLogPath(), 0);
        for (int k = 0; k < kScans; ++k) {
            for (long n = 1; n <= kSensors; ++n)
                Sensors[n].Current = k % 2 == 0 ? 6.0f : 0.0f;
            Alarms_Scan();
        }
    }
    // Earlier reports are dropped so only those of the recovering scan are compared.
    reporter.texts.clear();
    Alarms_Scan();
    // The earlier line plus exactly as many lines as can wait.
    EXPECT_EQ(LogLines().size(), 1 + kMaxPendingAlarmLogLines);
    // The lost lines are reported first, then the recovery.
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
    // The partial line stays as it was and the new line starts on its own.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "earlier line", "2004-03-05T07:2",
                              "2004-03-05T07:30:15+00:00\t3\tCO Boiler\t-\tCeiling\t10.00\t10.00\tALARM\tLimit reached\t-\t-\t-\t-"}));
}

TEST_F(AlarmsTest, StatesFollowTheSensorCount) {
    SensorLimits[3] = {.Ceiling = 1};
    Sensors[3].Current = 5;
    Alarms_Scan();
    ASSERT_EQ(SensorAlarms[3].state, Alarm);
    // Shrinking to two sensors and growing back drops sensor 3's state and limits.
    MaxSensorNumber = 2;
    RedimSensors();
    Alarms_Scan();
    MaxSensorNumber = 3;
    RedimSensors();
    // The new sensor 3 is enabled here; with no limit, its reading of 5 raises nothing.
    Sensors[3].Enabled = 1;
    Sensors[3].Current = 5;
    Alarms_Scan();
    // The sensor now numbered 3 is a new one: no limit, no latched alarm of its predecessor.
    EXPECT_EQ(SensorAlarms[3].state, Normal);
    // No alarm is left counted for the sensor that was dropped.
    EXPECT_EQ(SensorsInAlarm(), 0);
    EXPECT_TRUE(reporter.texts.empty());
}

} // namespace
} // namespace velmora::test
