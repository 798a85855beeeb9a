// What the engine shows, as plain data: the four shift panels and the two status
// captions. The main window renders it; headless runs and tests just read it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/checked.h"
#include "runtime/seam.h"

namespace velmora {

inline constexpr int32_t kColourGreen = 65280; // running
inline constexpr int32_t kColourRed = 255;     // configured, not running
inline constexpr int16_t kBevelInset = 1;      // the selected shift
inline constexpr int16_t kBevelRaised = 2;

struct ShiftPanel {
    bool Visible = true;
    int32_t BackColor = kColourRed;
    int16_t BevelOuter = kBevelRaised;
    int32_t Left = 0; // twips, inside the main frame
    int32_t Width = 1095;
};

struct DisplayModel {
    // index 0..3 shows shift 1..4; design positions 2700, 3870, 5040, 6210
    Checked<ShiftPanel, 4> pnlShift{{{true, kColourRed, kBevelRaised, 2700, 1095},
                                     {true, kColourRed, kBevelRaised, 3870, 1095},
                                     {true, kColourRed, kBevelRaised, 5040, 1095},
                                     {true, kColourRed, kBevelRaised, 6210, 1095}}};
    std::string pnlScanTime;
    std::string pnlDateTime;
    // Set by SetPassword from the password level and the client name.
    std::string MainCaption;              // "Velmoraii - XYZ Corporation (Level 1 & 2)"
    std::string ReportCaption;            // "Velmoraii Reporter - ..." (used while the report window is open)
    bool PasswordSetupMenuVisible = true; // Options > Passwords > Setup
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
