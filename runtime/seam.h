// One shape for every replaceable piece the core talks to (clock, message boxes, display,
// tag library, error reporter, shift restore, report print, demo random source, ...).
//
// Each seam is an interface with a headless default, so the core runs without windows,
// host or store. The program and the tests install their own handler; Install returns a
// guard that puts the previous handler back, so nested installs (a test's fake inside a
// fixture's) unwind in order and nothing is left behind after a test.
//
//   class Clock { ... };
//   template <> Clock& Seam<Clock>::Default();   // in the seam's header
//   auto guard = Seam<Clock>::Install(&fakeClock);
//   Seam<Clock>::Get().Now();
#pragma once

#include <utility>

namespace velmora {

template <class Interface> class Seam {
  public:
    class [[nodiscard]] Guard {
      public:
        Guard(Guard&& other) noexcept : previous_(other.previous_), active_(std::exchange(other.active_, false)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (active_) current_ = previous_;
        }

      private:
        friend class Seam;
        explicit Guard(Interface* previous) : previous_(previous) {}
        Interface* previous_;
        bool active_ = true;
    };

    // Puts `handler` in place (nullptr: the default) until the guard goes.
    static Guard Install(Interface* handler) {
        Guard guard(current_);
        current_ = handler;
        return guard;
    }

    // The installed handler, else the headless default.
    static Interface& Get() { return current_ ? *current_ : Default(); }

    // The installed handler, nullptr when the default is in use.
    static Interface* Installed() { return current_; }

  private:
    // Defined once per seam, next to its interface.
    static Interface& Default();

    inline static Interface* current_ = nullptr;
};

} // namespace velmora
