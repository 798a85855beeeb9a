// The time stamp of one pass over the sensors: the clock is read at the first entry that
// needs a time and that value serves the whole pass, so every minimum, maximum and STEL
// entry made in one scan or one minute carries the same second, and a shift's first scan
// over a thousand sensors does not read the clock eight thousand times.
#pragma once

#include "runtime/clock.h"

namespace velmora {

class PassTime {
  public:
    double operator()() {
        if (!taken_) {
            value_ = Now();
            taken_ = true;
        }
        return value_;
    }

  private:
    double value_ = 0;
    bool taken_ = false;
};

} // namespace velmora
