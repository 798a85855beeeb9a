// What the database and table targets share: a quiet error reporter and a scratch program
// folder that lives as long as the process.
#pragma once

#include <string>

#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora::fuzz {

// Counts the reports instead of writing them out (a fuzz run makes millions); installed
// for its lifetime.
class QuietReporter final : public ErrorReporter {
  public:
    QuietReporter() : guard_(Seam<ErrorReporter>::Install(this)) {}
    QuietReporter(const QuietReporter&) = delete;
    QuietReporter& operator=(const QuietReporter&) = delete;
    void Report(const std::string& text) override {
        ++count;
        last = text;
    }
    int count = 0;
    std::string last;

  private:
    Seam<ErrorReporter>::Guard guard_;
};

// "Now" stands still for its lifetime, so that what the program names or writes after the
// clock (a set-aside file's name, a status text) is the same on every run of an input.
class StillClock final : public Clock {
  public:
    explicit StillClock(double now) : now_(now), guard_(Seam<Clock>::Install(this)) {}
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;
    double Now() const override { return now_; }

  private:
    double now_;
    Seam<Clock>::Guard guard_;
};

// A folder of its own for this process, with the store folder "Velmora" in it; the
// program's paths point into it. Made on first use, removed at exit.
const std::string& ScratchProgramFolder();

// Writes bytes to a file, replacing it; reads a whole file ("" when there is none).
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

} // namespace velmora::fuzz
