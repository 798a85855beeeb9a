/*
 * Gives error numbers their platform texts and carries failures to the installed reporter.
 * CurrentError turns whatever exception is in flight into a VbError, mapping standard library
 * exceptions onto the nearest platform numbers. ReportError formats it with ErrorText and passes
 * it to Reporter(), which is the stderr reporter below unless another is installed through the
 * seam.
 */
#include "runtime/errors.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace velmora {

// ErrNo entries missing here, 3024 and 3343, get the generic text unless their thrower passes a
// description.
std::string ErrorDescription(int32_t number) {
    switch (number) {
    case 3:
        return "Return without GoSub";
    case 5:
        return "Invalid procedure call or argument";
    case 6:
        return "Overflow";
    case 7:
        return "Out of memory";
    case 9:
        return "Subscript out of range";
    case 11:
        return "Division by zero";
    case 13:
        return "Type mismatch";
    case 48:
        return "Error in loading DLL";
    case 52:
        return "Bad file name or number";
    case 53:
        return "File not found";
    case 55:
        return "File already open";
    case 57:
        return "Device I/O error";
    case 58:
        return "File already exists";
    case 61:
        return "Disk full";
    case 62:
        return "Input past end of file";
    case 70:
        return "Permission denied";
    case 75:
        return "Path/File access error";
    case 76:
        return "Path not found";
    case 91:
        return "Object variable or With block variable not set";
    case 94:
        return "Invalid use of Null";
    case 453:
        return "Specified DLL function not found";
    case 3021:
        return "No current record.";
    case 3031:
        return "Not a valid password.";
    case 3265:
        return "Item not found in this collection.";
    default:
        return "Application-defined or object-defined error";
    }
}

VbError::VbError(int32_t number) : number_(number), description_(ErrorDescription(number)) {}
VbError::VbError(int32_t number, std::string description)
    : number_(number), description_(std::move(description)) {}

std::string ErrorText(const std::string& name, int32_t number, const std::string& description) {
    // The line is always 0: ("Load", 53, "File not found") gives "Load, Line: 0, Error: 53-File
    // not found".
    return name + ", Line: 0, Error: " + std::to_string(number) + "-" + description;
}

namespace {
class StderrReporter final : public ErrorReporter {
  public:
    void Report(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};
} // namespace

// A function-local static, built on first use and kept for the whole run.
template <> ErrorReporter& Seam<ErrorReporter>::Default() {
    static StderrReporter reporter;
    return reporter;
}

VbError CurrentError() {
    try {
        // Rethrows the exception being handled; with none active, throw; calls std::terminate,
        // hence the rule to call this only inside a catch block.
        throw;
    } catch (const VbError& e) {
        return e;
    } catch (const std::out_of_range&) {
        return VbError(kErrSubscript);
    } catch (const std::bad_alloc&) {
        return VbError(kErrOutOfMemory);
    } catch (const std::overflow_error&) {
        return VbError(kErrOverflow);
    } catch (const std::exception& e) {
        // Any other standard exception keeps its what() text under number 5.
        return VbError(kErrInvalidCall, e.what());
    } catch (...) {
        return VbError(kErrInvalidCall);
    }
}

void ReportError(const std::string& name, const VbError& error) {
    Reporter().Report(ErrorText(name, error.Number(), error.Description()));
}

float CheckedSingle(float value) {
    // An infinite or NaN Single result is error 6.
    if (!std::isfinite(value)) throw VbError(kErrOverflow);
    return value;
}

} // namespace velmora
