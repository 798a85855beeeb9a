#include "ui/help.h"

#include <QFileInfo>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QWidget>

#include "engine/paths.h"
#include "runtime/errors.h"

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
    return ProgramFolder() + "/help/index.html";
}

void OpenHelp() {
    Step("frmMain.mnuHelpHelp.Click", [] {
        const std::string document = HelpDocumentPath();
        if (!QFileInfo(QString::fromStdString(document)).isFile())
            throw VbError(kErrFileNotFound, "Help file not found: " + document);
        if (!Seam<HelpViewer>::Get().Open(QString::fromStdString(document)))
            throw VbError(kErrFileNotFound, "No viewer could be started for " + document);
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
