// The support layer's part of ProgramStateReset: the "/e" switch.
#include "support/paths.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {
namespace {
const ProgramStatePart kSupport([] { ShowErrorMessages = 0; });
} // namespace
} // namespace velmora::test
