#include "app/audit.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "app/password.h"
#include "db/audit_trail.h"
#include "engine/audit.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "velmora_version.h"

namespace velmora {

namespace {

constexpr const char* kWrite = "WriteAuditTrail";
// Entries per transaction: a long outage's backlog is written in steps, not in one
// statement of megabytes.
constexpr size_t kRowsPerWrite = 500;
// After a failed write, the next attempt waits this long (real seconds).
constexpr int64_t kRetrySeconds = 60;

struct Writer {
    bool failing = false;
    int64_t lastAttempt = 0;
    bool started = false;
};

Writer& W() {
    static Writer writer;
    return writer;
}

int16_t LevelNow() {
    return CurrentPasswordLevel;
}

// The password level of every entry is the level in force when it was noted.
const bool kLevelSource = (SetAuditLevelSource(&LevelNow), true);

double UtcDate(int64_t utc) {
    // Whole seconds since 1970 as a date value (days since 1899-12-30), in UTC.
    return static_cast<double>(utc + 25569LL * 86400LL) / 86400.0;
}

AuditRow RowOf(const AuditNote& note, const std::string& user) {
    AuditRow row;
    row.utc = UtcDate(note.utc);
    row.utcOffset = note.utcOffset;
    row.osUser = user;
    row.level = note.level;
    row.event = note.event;
    row.subject = note.subject;
    row.oldValue = note.oldValue;
    row.newValue = note.newValue;
    return row;
}

std::string VersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

} // namespace

std::string OsUserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}

void WriteAuditTrail(bool now) {
    (void)kLevelSource;
    Writer& w = W();
    NoteDroppedAudit();
    if (PendingAudit().empty()) return;
    // No program folder yet (a start cut short): there is no store to write to.
    if (ProgramFolder().empty()) return;
    int64_t clock = 0;
    Step(kWrite, [&] { clock = ReadClock().utc; });
    if (w.failing && !now && clock >= w.lastAttempt && clock - w.lastAttempt < kRetrySeconds) return;
    w.lastAttempt = clock;
    static const std::string user = OsUserName();
    while (!PendingAudit().empty()) {
        // The oldest entries of one month file, in order.
        std::vector<AuditRow> rows;
        std::string file;
        for (const AuditNote& note : PendingAudit()) {
            AuditRow row = RowOf(note, user);
            std::string of;
            if (!Step(kWrite, [&] { of = AuditFileOf(row); })) return;
            if (rows.empty()) file = of;
            if (of != file || rows.size() == kRowsPerWrite) break;
            rows.push_back(std::move(row));
        }
        int32_t failure = 0;
        std::string why;
        try {
            StoreAuditRows(rows);
        } catch (...) {
            const VbError e = CurrentError();
            failure = e.Number();
            why = e.Description();
        }
        if (failure != 0) {
            if (!w.failing) {
                w.failing = true;
                Step(kWrite, [&] {
                    Reporter().Note(std::string(kWrite) + ", " + std::to_string(PendingAudit().size()) +
                                    " audit entries held in memory: " + file + ": " + std::to_string(failure) +
                                    "-" + why);
                });
            }
            return;
        }
        AuditWritten(rows.size());
        if (w.failing) {
            w.failing = false;
            Step(kWrite, [&] { Reporter().Note(std::string(kWrite) + ", held audit entries written to " + file); });
        }
    }
}

void NoteProgramStart() {
    W().started = true;
    NoteAudit("Program started", ReportOnlyMode ? "report-only" : "", "", VersionText());
}

void NoteProgramEnd() {
    if (!W().started) return;
    W().started = false;
    NoteAudit("Program ended", ReportOnlyMode ? "report-only" : "", VersionText(), "");
    WriteAuditTrail(true);
}

void ResetAuditWriter() {
    W() = Writer{};
}

} // namespace velmora
