// The one decision point for ending the program: the main window's close handler, and
// File > Exit, which goes through it.
//
// The main window's side: its UiSeam::RequestClose (and its own close box) runs
// FrmMain_Unload, also while the window is not shown yet during start-up; on Refuse it
// ignores the close, on End it calls EndProgram, so an accepted close never returns.
#pragma once

namespace velmora {

enum class CloseDecision {
    Refuse, // set the cancel flag: the program runs on unchanged
    End,    // release the host object and end the process at once (EndProgram)
};

// The close handler of the main window, whatever asked for the close: report-only mode
// and a stopped host end at once; otherwise the level-2 password check (information
// icon) and, when configured, the confirmation may refuse.
CloseDecision FrmMain_Unload();

// File > Exit: the level-2 password check (no icon), then a close request to the main
// window, whose close handler decides.
void MnuFileExit_Click();

// Ends the program: releases the host object and the instance registration, then ends
// the process at once, without running any other window's close handler.
[[noreturn]] void EndProgram();

} // namespace velmora
