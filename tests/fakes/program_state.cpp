#include "tests/fakes/program_state.h"

#include <vector>

#include "engine/alarms.h"
#include "engine/audit.h"
#include "engine/central_setup.h"
#include "engine/display.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "engine/ui_seam.h"

namespace velmora::test {

namespace {
std::vector<void (*)()>& Parts() {
    static std::vector<void (*)()> parts;
    return parts;
}
} // namespace

ProgramStatePart::ProgramStatePart(void (*reset)()) {
    Parts().push_back(reset);
}

void ResetProgramState() {
    // Records, settings, MaxSensorNumber, the scan cycle's last scan and minute, report-only.
    ResetRecords();
    ResetLimits();
    ResetCentralSetup();
    ResetAlarms();
    ClearAudit();
    Display = DisplayModel{};
    ValueFormat.clear();
    StartupFailed = false;
    // As at start-up before the paths are set: nothing is written next to the test program.
    SetProgramFolder("");
    ConfigDbPath.clear();
    StatusLogPath.clear();
    VersionFilePath.clear();
    for (void (*reset)() : Parts())
        reset();
}

} // namespace velmora::test
