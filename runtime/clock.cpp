#include "runtime/clock.h"

#include "runtime/oledate.h"

namespace velmora {

namespace {
class SystemClock final : public Clock {
  public:
    double Now() const override { return SystemNowDate(); }
};
} // namespace

template <> Clock& Seam<Clock>::Default() {
    static SystemClock clock;
    return clock;
}

} // namespace velmora
