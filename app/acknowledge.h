// Options > Acknowledge Alarms, Shelve, Unshelve, Out of Service, Back in Service: the
// operator's actions on the alarms, each checked against the password level it needs.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Needs password level 2 when protection is on. Acknowledges every alarm waiting for it
// (those still above their limits stay shown, acknowledged), says in a short message what
// was acknowledged and what stays active, and re-renders the display and the detail panel.
// The message never waits inside the scan cycle.
void AcknowledgeAlarms();

// Level 2: shelves sensor n's alarms for `minutes` with a reason; unshelves them.
// Level 3: takes sensor n out of service with a reason; back in service.
// A refusal (no such sensor, no reason, too long, a level too low) is said in a message;
// returns whether it was done.
bool ShelveSensorAlarms(int16_t sensor, int minutes, const std::string& reason);
bool UnshelveSensorAlarms(int16_t sensor);
bool TakeSensorOutOfService(int16_t sensor, const std::string& reason);
bool ReturnSensorToService(int16_t sensor);

} // namespace velmora
