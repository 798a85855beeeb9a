// The windows' part of ProgramStateReset: no queued answers or recorded boxes, and a box
// without an answer is counted instead of waiting for a user who is not there.
#include "tests/fakes/program_state.h"
#include "ui/qt_ui.h"

namespace velmora::test {
namespace {
const ProgramStatePart kUi([] {
    ui::QtUi::ClearScript();
    ui::QtUi::SetScriptedOnly(true);
});
} // namespace
} // namespace velmora::test
