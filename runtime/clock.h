// "now" for the whole program. The application uses the system clock; tests install a
// fake that is set and advanced by hand, so a whole shift runs in milliseconds.
#pragma once

#include "runtime/seam.h"

namespace velmora {

class Clock {
  public:
    virtual ~Clock() = default;
    // The current local date and time as a date value (whole seconds).
    virtual double Now() const = 0;
};

// The default is the system clock.
template <> Clock& Seam<Clock>::Default();

inline double Now() {
    return Seam<Clock>::Get().Now();
}

} // namespace velmora
