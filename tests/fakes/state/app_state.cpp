// The application's part of ProgramStateReset: the password level and its time-out.
#include "app/password.h"
#include "app/scan_cycle.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {
namespace {
const ProgramStatePart kApp([] {
    CurrentPasswordLevel = 0;
    LastActivityTime = 0;
    LastPasswordCheck = 0;
});
} // namespace
} // namespace velmora::test
