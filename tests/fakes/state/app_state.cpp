// The application's part of ProgramStateReset: the password level and its time-out, and
// the occurrences the shift checks saw open.
#include "app/password.h"
#include "app/scan_cycle.h"
#include "app/shift_events.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {
namespace {
const ProgramStatePart kApp([] {
    CurrentPasswordLevel = 0;
    LastActivityTime = 0;
    LastPasswordCheck = 0;
    ForgetOpenOccurrences();
});
} // namespace
} // namespace velmora::test
