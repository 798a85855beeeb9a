/*
 * Queues audit notes in one process-wide store that the writer drains from the front. Note stamps
 * each entry with the clock's instant, its UTC offset and the level from the installed source,
 * then trims the oldest entries past the bound and counts them as dropped. AuditWritten removes
 * what the writer stored, and NoteDroppedAudit turns the dropped count into one entry that the
 * bound never trims.
 */
#include "engine/audit.h"

#include "runtime/clock.h"

namespace velmora {

namespace {
struct Pending {
    std::deque<AuditNote> notes;
    uint64_t dropped = 0;
    size_t bound = kMaxPendingAudit;
    int16_t (*level)() = nullptr;
};

Pending& P() {
    static Pending pending;
    return pending;
}

void Note(const std::string& event, const std::string& subject, const std::string& oldValue,
          const std::string& newValue, bool bounded) {
    // The trail must never cost the caller its own work: a clock or memory failure here
    // loses this entry only.
    try {
        Pending& p = P();
        AuditNote note;
        note.utc = ReadClock().utc;
        note.utcOffset = static_cast<int16_t>(UtcOffsetAt(note.utc));
        note.level = p.level ? p.level() : int16_t{0};
        note.event = event;
        note.subject = subject;
        note.oldValue = oldValue;
        note.newValue = newValue;
        p.notes.push_back(std::move(note));
        // With bound 3 and three entries held, a fourth entry raises the count to 4, so the oldest
        // goes and dropped becomes 1.
        while (bounded && p.notes.size() > p.bound) {
            p.notes.pop_front();
            ++p.dropped;
        }
    } catch (...) {
        ++P().dropped;
    }
}
} // namespace

void NoteAudit(const std::string& event, const std::string& subject, const std::string& oldValue,
               const std::string& newValue) {
    Note(event, subject, oldValue, newValue, true);
}

void NoteDroppedAudit() {
    Pending& p = P();
    if (p.dropped == 0) return;
    const uint64_t dropped = p.dropped;
    // The count is zeroed before noting, so if the notice itself fails, the catch leaves dropped
    // at 1 for the next call.
    p.dropped = 0;
    Note("Audit entries lost", "", "", std::to_string(dropped), false);
}

void SetAuditLevelSource(int16_t (*source)()) {
    P().level = source;
}

const std::deque<AuditNote>& PendingAudit() {
    return P().notes;
}

void AuditWritten(size_t count) {
    std::deque<AuditNote>& notes = P().notes;
    if (count > notes.size()) count = notes.size();
    notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(count));
}

void ClearAudit() {
    P().notes.clear();
    P().dropped = 0;
    P().bound = kMaxPendingAudit;
}

void SetPendingAuditBound(size_t bound) {
    P().bound = bound == 0 ? kMaxPendingAudit : bound;
}

} // namespace velmora
