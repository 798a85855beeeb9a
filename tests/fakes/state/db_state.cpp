// The store's part of ProgramStateReset: the minute rows held for files that could not
// take them, and whether the store is failing.
#include "db/store.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {
namespace {
const ProgramStatePart kDb([] {
    ClearHeldMinuteRows();
    SetHeldMinuteRowsBound(0);
    ResetStoreHealth();
});
} // namespace
} // namespace velmora::test
