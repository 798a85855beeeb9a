/*
 * Sends every Now() call to the installed clock, or to the system clock while none is installed.
 */
#include "engine/clock.h"

#include "engine/oledate.h"

namespace velmora {

namespace {
class SystemClock final : public Clock {
  public:
    double Now() const override { return SystemNowDate(); }
};
SystemClock g_systemClock;
const Clock* g_clock = nullptr;
} // namespace

void SetClock(const Clock* clock) {
    g_clock = clock;
}
double Now() {
    return g_clock ? g_clock->Now() : g_systemClock.Now();
}

} // namespace velmora
