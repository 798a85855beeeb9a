// What the core asks of the windows, behind one small interface so that the core runs
// without them: message boxes, the hourglass pointer and the request to close the
// main window (which runs the shut-down checks and may be refused).
#pragma once

#include <functional>
#include <string>

#include "runtime/seam.h"

namespace velmora {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgAnswer { OK, Cancel, Yes, No };

// The program title used in captions and message boxes.
inline constexpr const char* kProgramTitle = "Velmoraii";

class UiSeam {
  public:
    virtual ~UiSeam() = default;
    // Texts whose lines are joined with CR LF show them as line breaks.
    //
    // A box cannot wait for the user while a tick of the scan cycle runs (see
    // TickScope): the windows then show it once the tick is over and answer the caller
    // at once as if the box had been closed without a button (OK, No or Cancel), so
    // nothing is done on the user's behalf. A caller that must act on the user's real
    // answer from inside a tick uses MessageBoxThen.
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    // A box whose answer is acted on later: `then` runs with the user's answer. The
    // windows show it from the event loop, one box at a time and never inside the
    // procedure that asked for it, so it never holds up the scan cycle; a box with the
    // same title and text already waiting or open is not shown twice. This default asks
    // MessageBox and answers at once.
    virtual void MessageBoxThen(const std::string& text, const std::string& title, MsgButtons buttons,
                                MsgIcon icon, std::function<void(MsgAnswer)> then) {
        const MsgAnswer answer = MessageBox(text, title, buttons, icon);
        if (then) then(answer);
    }
    virtual void SetBusy(bool busy) = 0; // hourglass pointer while a database load or save runs
    // Ask the main window to close. Inside a tick the windows post the request, so the
    // close checks and their boxes run after the tick.
    virtual void RequestClose() = 0;
};

// Set by a start-up step that could not go on and asked the main window to close: the
// program then ends with exit status 1, so a script or a service manager sees that it did
// not start.
inline bool StartupFailed = false;

// Held by the scan cycle's tick for its whole run: while one exists, no message box may
// wait for the user and the main window may not run its close checks.
class TickScope {
  public:
    TickScope() { ++depth_; }
    ~TickScope() { --depth_; }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;
    static bool Active() { return depth_ > 0; }

  private:
    static inline int depth_ = 0;
};

// The headless default answers OK / Yes, ignores the pointer and records nothing.
template <> UiSeam& Seam<UiSeam>::Default();
inline UiSeam& Ui() {
    return Seam<UiSeam>::Get();
}

// Sets the hourglass for the lifetime of the object, also on the error path.
class BusyPointer {
  public:
    BusyPointer() { Ui().SetBusy(true); }
    ~BusyPointer() { Ui().SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace velmora
