// Help > Help and F1 of every window: the help document (help/index.html in the program
// folder) opens in the desktop's viewer, and the program goes on at once. A missing
// document or viewer is one line in the status log and a box saying so.
#pragma once

#include <QString>
#include <string>

#include "runtime/seam.h"

class QWidget;

namespace velmora::ui {

// Starts the viewer with the document and does not wait for it. Returns false when the
// viewer cannot be started. The default finds xdg-open on the PATH.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    virtual bool Open(const QString& document) = 0;
};

// The help document's start page.
std::string HelpDocumentPath();

// The help procedure; failures are reported under "frmMain.mnuHelpHelp.Click" whichever
// window called it.
void OpenHelp();

// F1 in `window` (a window without a Help menu of its own) opens the help.
void AddHelpKey(QWidget* window);

} // namespace velmora::ui

namespace velmora {
template <> ui::HelpViewer& Seam<ui::HelpViewer>::Default();
}
