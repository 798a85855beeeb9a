// Watches the failures reported while it is installed (the steps of one store or one
// report read) and passes each on to the reporter it replaced: how many there were, and
// the first that says the file itself is damaged.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "runtime/errors.h"

namespace velmora {

// Errors that say the file itself is unusable (not a database, damaged, another key), as
// opposed to one that cannot be reached for now.
inline bool IsDamage(int32_t number) {
    return number == kErrUnrecognizedFormat || number == kErrNotValidPassword;
}

// The error of a report "Name, Line: 0, Error: N-Description": every failure of a step
// reaches the reporter as such a text, whichever call below raised it.
inline std::optional<VbError> ReportedError(const std::string& text) {
    static const std::string kMark = ", Line: 0, Error: ";
    const size_t at = text.find(kMark);
    if (at == std::string::npos) return std::nullopt;
    const char* first = text.data() + at + kMark.size();
    const char* end = text.data() + text.size();
    int32_t number = 0;
    const auto [p, ec] = std::from_chars(first, end, number);
    if (ec != std::errc() || p == end || *p != '-') return std::nullopt;
    return VbError(number, std::string(p + 1, end));
}

class FailureWatch final : public ErrorReporter {
  public:
    FailureWatch() : next_(Reporter()), guard_(Seam<ErrorReporter>::Install(this)) {}
    FailureWatch(const FailureWatch&) = delete;
    FailureWatch& operator=(const FailureWatch&) = delete;
    void Report(const std::string& text) override {
        ++count;
        if (!damage) {
            if (std::optional<VbError> e = ReportedError(text); e && IsDamage(e->Number()))
                damage = std::move(e);
        }
        next_.Report(text);
    }
    void Flush(bool all) override { next_.Flush(all); }
    void Note(const std::string& text) override { next_.Note(text); }
    int count = 0;
    std::optional<VbError> damage;

  private:
    ErrorReporter& next_;
    Seam<ErrorReporter>::Guard guard_;
};

} // namespace velmora
