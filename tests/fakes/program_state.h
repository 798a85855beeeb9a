// One guard per test for the program's process-wide state: the records and settings, the
// display model, the value format, the paths of the program's files, the start-up
// switches and the scan cycle's memory. It resets them when it is made and again when it
// goes, so no test sees what another left behind and none leaves anything behind.
//
// The fakes library knows only the core. What the layers above keep (the password
// level, the error switch, the message-box script) is reset by parts that register
// themselves from tests/fakes/state/<layer>_state.cpp, linked into the test programs
// of that layer (see tests/CMakeLists.txt).
#pragma once

namespace velmora::test {

// Resets everything: the core's state, then every registered part in registration order.
void ResetProgramState();

class ProgramStateReset {
  public:
    ProgramStateReset() { ResetProgramState(); }
    ~ProgramStateReset() { ResetProgramState(); }
    ProgramStateReset(const ProgramStateReset&) = delete;
    ProgramStateReset& operator=(const ProgramStateReset&) = delete;
};

// Registers the reset of one layer's state; a static object of this type in a layer's
// state source does it before main.
struct ProgramStatePart {
    explicit ProgramStatePart(void (*reset)());
};

} // namespace velmora::test
