/*
 * Operator actions on alarms and sensor service, all run the same way. The password level is
 * checked first, and a refusal there ends the action with nothing done. The engine call is then
 * made inside Step with the current level and the operating-system user. After it, the display is
 * refreshed and the outcome or refusal is told in a message that does not hold up the scan cycle.
 */
#include "app/acknowledge.h"

#include "app/audit.h"
#include "app/password.h"
#include "engine/alarms.h"
#include "engine/display.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

// Each update runs in its own Step under the caller's name, so the sensor frame update is
// attempted on its own after the display is marked changed.
void Refresh(const char* name) {
    Step(name, [] { DisplayOut().Changed(); });
    Step(name, [] { DisplayOut().UpdateSensorFrame(); });
}

// The operator is told, and the scan cycle goes on meanwhile.
void Tell(const std::string& text, const std::string& title, MsgIcon icon) {
    Ui().MessageBoxThen(text, title, MsgButtons::OK, icon, nullptr);
}

// An empty refusal text means the action was done, so nothing is shown and true is returned. Any
// other text is shown with the exclamation icon. The display is refreshed in both cases, after the
// message is raised.
bool Done(const char* name, const std::string& refused, const std::string& title) {
    if (!refused.empty()) Step(name, [&] { Tell(refused, title, MsgIcon::Exclamation); });
    Refresh(name);
    return refused.empty();
}

} // namespace

void AcknowledgeAlarms() {
    constexpr const char* kName = "AcknowledgeAlarms";
    bool allowed = false;
    // A refused level has already shown the level message inside CheckPasswordLevel, so the action
    // just returns without touching any alarm.
    Step(kName, [&] { allowed = CheckPasswordLevel(2, false); });
    if (!allowed) return;
    AcknowledgeOutcome outcome;
    Step(kName, [&] { outcome = AcknowledgeAlarmStates(CurrentPasswordLevel, OsUserName()); });
    // Refreshed before the summary message is raised, so the acknowledged alarms are re-rendered
    // whatever the message does.
    Refresh(kName);
    Step(kName, [&] { Tell(outcome.text, "Acknowledge Alarms", MsgIcon::Information); });
}

bool ShelveSensorAlarms(int16_t sensor, int minutes, const std::string& reason) {
    constexpr const char* kName = "ShelveAlarms";
    bool allowed = false;
    Step(kName, [&] { allowed = CheckPasswordLevel(2, false); });
    if (!allowed) return false;
    // Preset refusal: if the engine call does not complete and assign its answer, this text
    // stands, so the operator is still told and false is returned.
    std::string refused = "The alarms could not be shelved.";
    Step(kName, [&] { refused = ShelveAlarms(sensor, minutes, reason, CurrentPasswordLevel, OsUserName()); });
    return Done(kName, refused, "Shelve Alarms");
}

bool UnshelveSensorAlarms(int16_t sensor) {
    constexpr const char* kName = "UnshelveAlarms";
    bool allowed = false;
    Step(kName, [&] { allowed = CheckPasswordLevel(2, false); });
    if (!allowed) return false;
    std::string refused = "The alarms could not be unshelved.";
    Step(kName, [&] { refused = UnshelveAlarms(sensor, CurrentPasswordLevel, OsUserName()); });
    return Done(kName, refused, "Unshelve Alarms");
}

bool TakeSensorOutOfService(int16_t sensor, const std::string& reason) {
    constexpr const char* kName = "TakeOutOfService";
    bool allowed = false;
    // Taking a sensor out of service and returning it require level 3, one above shelving and
    // acknowledging.
    Step(kName, [&] { allowed = CheckPasswordLevel(3, false); });
    if (!allowed) return false;
    std::string refused = "The sensor could not be taken out of service.";
    Step(kName, [&] { refused = TakeOutOfService(sensor, reason, CurrentPasswordLevel, OsUserName()); });
    return Done(kName, refused, "Out of Service");
}

bool ReturnSensorToService(int16_t sensor) {
    constexpr const char* kName = "ReturnToService";
    bool allowed = false;
    Step(kName, [&] { allowed = CheckPasswordLevel(3, false); });
    if (!allowed) return false;
    std::string refused = "The sensor could not be put back in service.";
    Step(kName, [&] { refused = ReturnToService(sensor, CurrentPasswordLevel, OsUserName()); });
    return Done(kName, refused, "Back in Service");
}

} // namespace velmora
