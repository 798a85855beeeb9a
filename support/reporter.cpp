#include "support/reporter.h"

#include "engine/ui_seam.h"
#include "support/logs.h"
#include "support/paths.h"
#include "support/utils.h"

namespace velmora {

std::string StatusMessageText(const std::string& errorText) {
    return "WARNING - PROGRAM ERROR" + NL(2) + errorText + NL(2) + "Do you wish to exit " + kProgramTitle;
}

std::string StatusMessageTitle() {
    return std::string(kProgramTitle) + " - Status Message";
}

void StatusLogReporter::Report(const std::string& text) noexcept {
    WriteStatusLog(text);
    if (ShowErrorMessages != 1) return;
    try {
        const MsgAnswer answer =
            Ui().MessageBox(StatusMessageText(text), StatusMessageTitle(), MsgButtons::YesNo, MsgIcon::None);
        // The main window's close checks may still refuse; then the program runs on.
        if (answer == MsgAnswer::Yes) Ui().RequestClose();
    } catch (...) {
    }
}

} // namespace velmora
