// The audit trail's entries as they happen: who did or saw what that governs or touches
// the records, and when. Any layer notes an entry here in plain words; the application
// writes them, oldest first, to the month file of their instant (app/audit.h) at the end
// of the scan cycle's tick, so noting one never waits on a disk.
//
// Entries the month file cannot take yet (a full disk, a lock, a missing folder) stay
// here, in order, until a write succeeds. They are held in memory only: a crash, a kill
// or a power cut loses the entries not yet written (normally those of the last second;
// while the store cannot be written, all held since). At most kMaxPendingAudit are held;
// beyond that the oldest go, and the trail then says how many were lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace velmora {

struct AuditNote {
    int64_t utc = 0;       // the real instant, seconds since 1970-01-01 00:00 UTC
    int16_t utcOffset = 0; // minutes east of UTC then
    int16_t level = 0;     // the password level then
    std::string event;
    std::string subject;
    std::string oldValue;
    std::string newValue;
};

inline constexpr size_t kMaxPendingAudit = 20000;

// Notes an entry at the clock's instant with the password level now. Never raises.
void NoteAudit(const std::string& event, const std::string& subject = {}, const std::string& oldValue = {},
               const std::string& newValue = {});

// Where the password level comes from (the application's); none: level 0.
void SetAuditLevelSource(int16_t (*source)());

// The entries not written yet, oldest first.
const std::deque<AuditNote>& PendingAudit();
// The first `count` pending entries are stored.
void AuditWritten(size_t count);
// When entries were dropped unwritten since the last call: one entry saying how many,
// kept whatever the bound (it is what tells a reader of the trail that entries are missing).
void NoteDroppedAudit();
// Forgets every pending entry (a program start holds none); for tests.
void ClearAudit();
// The bound in place of kMaxPendingAudit (0: that one again); for tests.
void SetPendingAuditBound(size_t bound);

} // namespace velmora
