#include "ui/help.h"

#include <QFileInfo>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QWidget>

#include "engine/paths.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "support/utils.h"

namespace velmora::ui {

namespace {

constexpr int32_t kErrFileNotFound = 53;

// The desktop's opener: xdg-open hands the page to the browser the user chose. It is
// started detached (fork and exec, no wait), so neither a slow browser nor one asking
// questions can hold up the scan cycle.
class DesktopHelpViewer final : public HelpViewer {
  public:
    bool Open(const QString& document) override {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return false;
        return QProcess::startDetached(opener, {document});
    }
};

} // namespace

std::string HelpDocumentPath() {
    return ExecutableFolder() + "/help/index.html";
}

void OpenHelp() {
    Step("frmMain.mnuHelpHelp.Click", [] {
        const std::string document = HelpDocumentPath();
        // The operator pressed F1 and waits for the pages: the log alone would leave them
        // wondering, so say on screen what is missing and where the pages are.
        const auto fail = [&](const std::string& why) {
            Ui().MessageBox("The help could not be opened." + NL(2) + why, kProgramTitle, MsgButtons::OK,
                            MsgIcon::Information);
            throw VbError(kErrFileNotFound, why);
        };
        if (!QFileInfo(QString::fromStdString(document)).isFile()) fail("Help file not found: " + document);
        if (!Seam<HelpViewer>::Get().Open(QString::fromStdString(document)))
            fail("No viewer could be started for " + document +
                 " (xdg-open, from the package xdg-utils, hands it to the web browser).");
    });
}

void AddHelpKey(QWidget* window) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("keyHelp"));
    QObject::connect(key, &QShortcut::activated, window, [] { OpenHelp(); });
}

} // namespace velmora::ui

namespace velmora {
template <> ui::HelpViewer& Seam<ui::HelpViewer>::Default() {
    static ui::DesktopHelpViewer viewer;
    return viewer;
}
} // namespace velmora
