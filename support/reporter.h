// The error reporter the application installs: every failure becomes a time-stamped
// line of the status log and, when the program was started with "/e", a message box
// that offers to end the program.
//
// Identical reports are folded so that a failure repeated every scan cannot push its
// first cause out of the rotated log: the first report of a text is written (and shown)
// at once and opens a one-minute window; repeats of the same text inside that window
// are only counted. When the window is over, at the first report or tick after it, one
// line "<text> (repeated N times)" is written if there were repeats, and the next
// occurrence is written at once again. Different reports do not end a window, since one
// scan often reports several procedures in turn. Counts still open are written when the
// program ends (Flush(true), also on destruction).
#pragma once

#include <string>
#include <vector>

#include "runtime/errors.h"

namespace velmora {

// "WARNING - PROGRAM ERROR" CR LF CR LF text CR LF CR LF "Do you wish to exit Velmoraii".
std::string StatusMessageText(const std::string& errorText);
// "Velmoraii - Status Message".
std::string StatusMessageTitle();
// "<text> (repeated N times)".
std::string RepeatedText(const std::string& errorText, long repeats);

class StatusLogReporter final : public ErrorReporter {
  public:
    static constexpr int kFoldSeconds = 60;

    StatusLogReporter() = default;
    ~StatusLogReporter() override;
    StatusLogReporter(const StatusLogReporter&) = delete;
    StatusLogReporter& operator=(const StatusLogReporter&) = delete;

    // Nothing that fails in here is reported again; the caller always goes on.
    void Report(const std::string& text) noexcept override;
    void Flush(bool all) noexcept override;
    // Written to the status log only.
    void Note(const std::string& text) noexcept override;

  private:
    struct Fold {
        std::string text;
        double since = 0; // when the text was last written in full
        long repeats = 0; // counted since, not yet written
    };
    void WriteDue(double now, bool all) noexcept;

    std::vector<Fold> folds_; // open windows, oldest first
};

} // namespace velmora
