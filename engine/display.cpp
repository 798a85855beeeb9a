#include "engine/display.h"

namespace velmora {

DisplayModel Display;

namespace {
class Headless final : public DisplaySeam {
  public:
    void Changed() override {}
    void UpdateSensorFrame() override {}
};
Headless g_headless;
DisplaySeam* g_display = nullptr;
} // namespace

void SetDisplay(DisplaySeam* display) {
    g_display = display;
}
DisplaySeam& DisplayOut() {
    return g_display ? *g_display : g_headless;
}

} // namespace velmora
