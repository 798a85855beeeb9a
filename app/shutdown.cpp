#include "app/shutdown.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/audit.h"
#include "app/central_records.h"
#include "app/password.h"
#include "app/startup.h"
#include "engine/records.h"
#include "engine/taglib.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"

namespace velmora {

namespace {
constexpr const char* kUnload = "frmMain.Unload";
constexpr const char* kExit = "frmMain.mnuFileExit.Click";
} // namespace

CloseDecision FrmMain_Unload() {
    if (ReportOnlyMode) return CloseDecision::End;

    // A host library that cannot even be asked counts as a stopped host: the program
    // must not hang on behind a password when its host is gone.
    bool hostStopped = false;
    const bool asked = Step(kUnload, [&] { hostStopped = Tags().IsAutoloaderRunning() == 0; });
    if (!asked || (hostStopped && GeneralSetup.CloseWithScada == 1)) return CloseDecision::End;

    // As everywhere in this handler, a test that fails counts as met, so a failing check
    // or question keeps the program running.
    bool allowed = false;
    Step(kUnload, [&] { allowed = CheckPasswordLevel(2, true); });
    // A refused close lets a failed start-up go on (as the exit question allows): the
    // program then runs and ends like any other.
    if (!allowed) {
        StartupFailed = false;
        return CloseDecision::Refuse;
    }

    if (GeneralSetup.ConfirmToClose == 1) {
        MsgAnswer answer = MsgAnswer::Cancel;
        Step(kUnload, [&] {
            answer = Ui().MessageBox(std::string("Please confirm to Exit ") + kProgramTitle,
                                     std::string("Exit ") + kProgramTitle, MsgButtons::OKCancel,
                                     MsgIcon::Critical);
        });
        if (answer == MsgAnswer::Cancel) {
            StartupFailed = false;
            return CloseDecision::Refuse;
        }
    }
    return CloseDecision::End;
}

void MnuFileExit_Click() {
    bool allowed = false;
    Step(kExit, [&] { allowed = CheckPasswordLevel(2, false); });
    if (!allowed) return;
    Step(kExit, [] { Ui().RequestClose(); });
}

void EndProgram() {
    // Written now: nothing runs after this to write it later.
    Step(kUnload, [] { NoteProgramEnd(); });
    // velmora-sync ends with the program: SIGTERM, and SIGKILL after a short wait.
    Step(kUnload, [] { StopCentralRecords(); });
    ReleaseProgramObjects();
    // The counts of folded reports still open would end with the process.
    Step(kUnload, [] { Reporter().Flush(true); });
    std::fflush(nullptr);
    std::_Exit(StartupFailed ? 1 : 0);
}

} // namespace velmora
