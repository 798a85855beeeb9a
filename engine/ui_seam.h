// What the core asks of the windows, behind one small interface so that the core runs
// without them: message boxes, the hourglass pointer and the request to close the
// main window (which runs the shut-down checks and may be refused).
#pragma once

#include <string>

#include "runtime/seam.h"

namespace velmora {

enum class MsgButtons { OK, OKCancel, YesNo };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgAnswer { OK, Cancel, Yes, No };

// The program title used in captions and message boxes.
inline constexpr const char* kProgramTitle = "Velmoraii";

class UiSeam {
  public:
    virtual ~UiSeam() = default;
    // Texts whose lines are joined with CR LF show them as line breaks.
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    virtual void SetBusy(bool busy) = 0; // hourglass pointer while a database load or save runs
    virtual void RequestClose() = 0;     // ask the main window to close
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
