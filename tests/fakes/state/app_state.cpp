// The application's part of ProgramStateReset: the password level and its time-out, the
// occurrences the shift checks saw open and the audit trail's writer.
#include "app/audit.h"
#include "app/central_records.h"
#include "app/password.h"
#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {
namespace {
const ProgramStatePart kApp([] {
    CurrentPasswordLevel = 0;
    LastActivityTime = 0;
    AuditedPasswordLevel = 0;
    ResetAuditWriter();
    LastPasswordCheck = 0;
    ForgetOpenOccurrences();
    ResetCentralRecords();
});
} // namespace
} // namespace velmora::test
