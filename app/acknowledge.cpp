#include "app/acknowledge.h"

#include "app/password.h"
#include "engine/alarms.h"
#include "engine/display.h"
#include "runtime/errors.h"

namespace velmora {

void AcknowledgeAlarms() {
    constexpr const char* kName = "AcknowledgeAlarms";
    bool allowed = false;
    Step(kName, [&] { allowed = CheckPasswordLevel(2, false); });
    if (!allowed) return;
    Step(kName, [] { AcknowledgeAlarmStates(CurrentPasswordLevel); });
    Step(kName, [] { DisplayOut().Changed(); });
    Step(kName, [] { DisplayOut().UpdateSensorFrame(); });
}

} // namespace velmora
