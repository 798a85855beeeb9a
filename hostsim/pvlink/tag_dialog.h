// The host's tag-number dialog, shown by DisplayTagNumberDlg inside the calling program
// (the library is loaded there): a modal window over the caller's window listing the
// tags of one kind with number, name and live value, a filter, OK and Cancel.
#pragma once

#include <cstdint>

namespace hostsim::pvlink {

// kind 0: input tags, numbered 1..1024; kind 1: output tags, numbered 1..2048 (tag 2001 is
// number 1). Returns the number chosen with OK, or `currentNumber` when the user cancels
// (Cancel, Esc, the close box) and when no dialog can be shown: a process without a
// QApplication, a call from another thread than the application's, a kind that is
// neither, or a library built without widgets. `ownerWindow` is the window id of the
// caller's window (QWidget::winId), 0 for none; the dialog is modal to that window, or to
// the whole application without one. `title` is single-byte text (Latin-1).
int32_t ShowTagNumberDialog(intptr_t ownerWindow, int32_t kind, int32_t currentNumber, const char* title);

} // namespace hostsim::pvlink
