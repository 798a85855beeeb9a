// "now" for the whole program. The application uses the system clock; tests install a
// fake that is set and advanced by hand, so a whole shift runs in milliseconds.
#pragma once

namespace velmora {

class Clock {
  public:
    virtual ~Clock() = default;
    // The current local date and time as a date value (whole seconds).
    virtual double Now() const = 0;
};

// Installs the process-wide clock (nullptr restores the system clock).
void SetClock(const Clock* clock);
double Now();

} // namespace velmora
