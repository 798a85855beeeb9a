// The texts of the detail panel, built from the records without touching a widget: the
// frame caption, the value column of the detail grid and the shift hours of the status
// bar. The main window only copies them into its controls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

struct SensorFrameTexts {
    bool frameVisible = false;
    std::optional<std::string> frameCaption;
    // Text colour of the value column, rows 1..12; unset: left as it is.
    std::optional<int32_t> valueColour;
    // Value column, index = grid row 1..12; unset: the cell is not written.
    std::array<std::optional<std::string>, 13> values;
    std::optional<std::string> barCaption;
    std::optional<int32_t> barColour;
};

// Builds the panel for sensor n and shift s (0 = none). panelBackColour(i) is the back
// colour of shift panel i (shift i + 1). A failing piece is reported under
// "UpdateSensorFrame" and left unset; the rest is still built.
SensorFrameTexts BuildSensorFrame(int16_t n, int16_t s, const std::function<int32_t(int)>& panelBackColour);

// Minute boundaries (hh:mm:00) passed going from one date value to a later one.
int64_t MinuteBoundaries(double from, double to);

// Share of the shift already passed, in percent: whole minutes since the start over the
// whole minutes of the shift. A shift of no minutes is error 11.
float ShiftShare(double startTime, double stopTime, double now);

} // namespace velmora
