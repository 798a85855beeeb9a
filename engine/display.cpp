/*
 * Holds the program's display model and gives the display seam a default that ignores every call.
 */
#include "engine/display.h"

namespace velmora {

DisplayModel Display;

namespace {
class Headless final : public DisplaySeam {
  public:
    void Changed() override {}
    void UpdateSensorFrame() override {}
};
} // namespace

template <> DisplaySeam& Seam<DisplaySeam>::Default() {
    static Headless display;
    return display;
}

} // namespace velmora
