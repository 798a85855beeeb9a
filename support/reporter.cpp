#include "support/reporter.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "support/logs.h"
#include "support/paths.h"
#include "support/utils.h"

namespace velmora {

namespace {

// Bounds the memory of a run whose failures keep changing their text; the oldest window
// is closed (its count written) to make room.
constexpr size_t kMaxOpenFolds = 256;

double NowOrZero() noexcept {
    try {
        return Now();
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string StatusMessageText(const std::string& errorText) {
    return "WARNING - PROGRAM ERROR" + NL(2) + errorText + NL(2) + "Do you wish to exit " + kProgramTitle;
}

std::string StatusMessageTitle() {
    return std::string(kProgramTitle) + " - Status Message";
}

std::string RepeatedText(const std::string& errorText, long repeats) {
    return errorText + " (repeated " + std::to_string(repeats) + " times)";
}

StatusLogReporter::~StatusLogReporter() {
    Flush(true);
}

void StatusLogReporter::Flush(bool all) noexcept {
    WriteDue(NowOrZero(), all);
}

void StatusLogReporter::WriteDue(double now, bool all) noexcept {
    try {
        auto due = [&](const Fold& f) {
            // Whole milliseconds, so that a minute to the tick never reads as 59.999 s; a
            // clock set back closes the window too.
            const double elapsed = static_cast<double>(std::llround((now - f.since) * 86'400'000.0)) / 1000.0;
            return all || elapsed >= kFoldSeconds || elapsed < 0;
        };
        for (const Fold& f : folds_)
            if (f.repeats > 0 && due(f)) WriteStatusLog(RepeatedText(f.text, f.repeats));
        folds_.erase(std::remove_if(folds_.begin(), folds_.end(), due), folds_.end());
    } catch (...) {
    }
}

void StatusLogReporter::Note(const std::string& text) noexcept {
    WriteStatusLog(text);
}

void StatusLogReporter::Report(const std::string& text) noexcept {
    bool written = false;
    try {
        const double now = NowOrZero();
        WriteDue(now, false);
        const auto open =
            std::find_if(folds_.begin(), folds_.end(), [&](const Fold& f) { return f.text == text; });
        if (open != folds_.end()) {
            ++open->repeats;
            return;
        }
        WriteStatusLog(text);
        written = true;
        if (folds_.size() >= kMaxOpenFolds) {
            if (folds_.front().repeats > 0)
                WriteStatusLog(RepeatedText(folds_.front().text, folds_.front().repeats));
            folds_.erase(folds_.begin());
        }
        folds_.push_back({text, now, 0});
    } catch (...) {
        if (!written) WriteStatusLog(text);
    }
    if (ShowErrorMessages != 1) return;
    try {
        // The box waits for the user outside whatever reported, so an error inside a tick
        // never holds up the scan cycle. The main window's close checks may still refuse.
        Ui().MessageBoxThen(StatusMessageText(text), StatusMessageTitle(), MsgButtons::YesNo, MsgIcon::None,
                            [](MsgAnswer answer) {
                                if (answer == MsgAnswer::Yes) Ui().RequestClose();
                            });
    } catch (...) {
    }
}

} // namespace velmora
