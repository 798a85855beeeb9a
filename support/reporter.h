// The error reporter the application installs: every failure becomes a time-stamped
// line of the status log and, when the program was started with "/e", a message box
// that offers to end the program.
#pragma once

#include <string>

#include "runtime/errors.h"

namespace velmora {

// "WARNING - PROGRAM ERROR" CR LF CR LF text CR LF CR LF "Do you wish to exit Velmoraii".
std::string StatusMessageText(const std::string& errorText);
// "Velmoraii - Status Message".
std::string StatusMessageTitle();

class StatusLogReporter final : public ErrorReporter {
  public:
    // Nothing that fails in here is reported again; the caller always goes on.
    void Report(const std::string& text) noexcept override;
};

} // namespace velmora
