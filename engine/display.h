// What the engine shows, as plain data: the four shift panels and the two status
// captions. The main window renders it (where the panels sit and their colours are its
// business); headless runs and tests just read it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/checked.h"
#include "runtime/seam.h"

namespace velmora {

struct ShiftPanel {
    bool Visible = true;   // the shift is configured
    bool Running = false;  // as of the last run-state check
    bool Selected = false; // the operator's shift: the detail panel and the report show it
};

struct DisplayModel {
    Checked<ShiftPanel, 4> pnlShift; // index 0..3 shows shift 1..4
    // The operator picked the selected panel's shift. Until then the selection follows the
    // running shift (Shift_CheckRun).
    bool ShiftChosen = false;
    std::string pnlScanTime;
    std::string pnlDateTime;
    // Set by SetPassword from the password level and the client name.
    std::string MainCaption;              // "Velmoraii - XYZ Corporation (Level 1 & 2)"
    std::string ReportCaption;            // "Velmoraii Reporter - ..." (used while the report window is open)
    bool PasswordSetupMenuVisible = true; // Options > Passwords > Setup
    // "Records not stored since hh:mm" while the store fails, shown in red on the status
    // bar until a store succeeds; empty when every running shift is stored.
    std::string StoreAlarm;
    // "Central records behind since hh:mm" while the central copy is more than a few
    // minutes behind; empty otherwise and whenever central records are off.
    std::string CentralAlarm;
};

extern DisplayModel Display;

// The windows' side: re-render the model, refresh the detail panel.
class DisplaySeam {
  public:
    virtual ~DisplaySeam() = default;
    virtual void Changed() = 0;           // Display was modified
    virtual void UpdateSensorFrame() = 0; // rebuild the detail panel from the records
};

// The headless default renders nothing.
template <> DisplaySeam& Seam<DisplaySeam>::Default();
inline DisplaySeam& DisplayOut() {
    return Seam<DisplaySeam>::Get();
}

} // namespace velmora
