// One entry of the audit trail: who changed or did what that governs or touches the
// records, and when. Entries are only ever added (never updated or deleted) to the month
// file of their instant, where they are sealed with the records (see the seal chain).
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

inline constexpr const char* kAuditTable = "Audit_Trail";

struct AuditRow {
    int64_t auditNo = 0;   // its number in the file, given when it is stored (1, 2, ...)
    double utc = 0;        // the real instant: a date value in UTC, whole seconds
    int16_t utcOffset = 0; // minutes east of UTC then: its local time is utc + utcOffset
    std::string osUser;    // the operating-system user running the program
    int16_t level = 0;     // the password level then (0: none)
    std::string event;     // what happened, one of the events the help page lists
    std::string subject;   // what it happened to: a tab and item, a sensor, an occurrence, a file
    std::string oldValue;  // before (empty when there is none)
    std::string newValue;  // after (empty when there is none)
};

} // namespace velmora
