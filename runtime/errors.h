// Run-time errors and the one place they are reported.
//
// Every procedure catches its own failures, hands "Name, Line: 0, Error: N-Description"
// to the error reporter and goes on with its next statement. VbError carries the
// number and description the original platform would have given the failure.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "runtime/seam.h"

namespace velmora {

enum ErrNo : int32_t {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscript = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrDeviceIO = 57,
    kErrDiskFull = 61,
    kErrPermissionDenied = 70,
    kErrPathFileAccess = 75,
    kErrPathNotFound = 76,
    kErrInvalidUseOfNull = 94,
    kErrDllNotFound = 48,
    kErrDllEntryNotFound = 453,
    kErrNoCurrentRecord = 3021,
    kErrCouldntFindFile = 3024,
    kErrNotValidPassword = 3031,
    kErrItemNotFound = 3265,
    kErrUnrecognizedFormat = 3343,
};

// The platform's own words for an error number ("Subscript out of range" for 9).
// Numbers without a fixed text give "Application-defined or object-defined error".
std::string ErrorDescription(int32_t number);

class VbError : public std::exception {
  public:
    explicit VbError(int32_t number);
    VbError(int32_t number, std::string description);

    int32_t Number() const noexcept { return number_; }
    const std::string& Description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

  private:
    int32_t number_;
    std::string description_;
};

// "Name, Line: 0, Error: N-Description".
std::string ErrorText(const std::string& name, int32_t number, const std::string& description);

// Where reports go. The application installs the status-log reporter; tests install
// one that records the texts.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void Report(const std::string& text) = 0;
    // A reporter that folds repeated reports writes the counts that are due: those whose
    // minute is over, or every one when `all` (the program is ending). The scan cycle
    // calls it every tick. Reporters that fold nothing have nothing to write.
    virtual void Flush(bool all) { (void)all; }
    // A line for the log that asks nothing of anyone (a failure that has ended, or one
    // that was reported already): written like a report, but never shown in a box.
    // Reporters that show nothing take it as a report.
    virtual void Note(const std::string& text) { Report(text); }
};

// The default writes to stderr.
template <> ErrorReporter& Seam<ErrorReporter>::Default();
inline ErrorReporter& Reporter() {
    return Seam<ErrorReporter>::Get();
}

// Turns whatever is being thrown into number and description; call inside a catch block.
VbError CurrentError();

// Reports a failure under a procedure name.
void ReportError(const std::string& name, const VbError& error);

// Runs one step; a failure is reported under `name` and swallowed, so the caller goes
// on with its next statement. Returns true when the step completed.
template <class F> bool Step(const char* name, F&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        try {
            ReportError(name, CurrentError());
        } catch (...) {
        }
        return false;
    }
}

// Raised by a float result that no longer fits a Single (the platform's error 6).
float CheckedSingle(float value);

} // namespace velmora
