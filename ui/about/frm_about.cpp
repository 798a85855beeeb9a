/*
 * Builds the About dialog. The constructor creates its widgets from the layout table, fixes the
 * dialog to the table's client size, makes OK the default button that accepts it, and then calls
 * Load. Load places the dialog on the primary screen, sets the title, caption, file details and
 * icon, running each part through Step under the load name. The file details are four lines:
 * program name, local last-write time, size in kilobytes and version.
 */
#include "ui/about/frm_about.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <filesystem>

#include "engine/paths.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "ui/about/frm_about_layout.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/twips.h"
#include "ui/whole_text.h"
#include "velmora_version.h"

namespace velmora::ui {

namespace {
constexpr const char* kLoad = "frmAbout.Load";
}

std::string KilobyteText(uintmax_t bytes) {
    // Bytes over 1000 never need more than three decimals, so integer arithmetic gives
    // every digit without the binary fraction of a floating-point division.
    std::string text = std::to_string(bytes / 1000);
    if (const uintmax_t rest = bytes % 1000; rest != 0) {
        std::string decimals = std::to_string(rest);
        // Pads the remainder to three digits so that 5 reads as .005 and not .5.
        decimals.insert(0, 3 - decimals.size(), '0');
        // The remainder is not zero, so at least one digit is left when the loop stops.
        while (decimals.back() == '0')
            decimals.pop_back();
        text += "." + decimals;
    }
    return text + " KB";
}

QStringList AboutFileInfo(const std::string& programFile) {
    namespace fs = std::filesystem;
    QStringList lines{QStringLiteral("VelmoraII")};
    Step(kLoad, [&] {
        const auto written = fs::last_write_time(programFile);
        // Converts the file clock to the system clock so the time can be counted in milliseconds
        // since the epoch, which QDateTime shows in local time.
        const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
        lines << local.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    });
    Step(kLoad, [&] { lines << QString::fromStdString(KilobyteText(fs::file_size(programFile))); });
    lines << QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor);
    return lines;
}

std::string FrmAbout::ProgramFile() {
    return ExecutableFolder() + "/VelmoraII";
}

FrmAbout::FrmAbout(const QIcon& icon, const std::string& programFile, QWidget* parent)
    // A fixed dialog with a title only: no minimise, maximise or close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QString::fromLatin1(kFrmAboutLayout[0].name));
    const BuiltLayout built = BuildLayout(this, kFrmAboutLayout);
    setFixedSize(FormClientSize(kFrmAboutLayout));
    lblProjectName_ = built.Get<QLabel>("lblProjectName");
    imgIcon_ = built.Get<QLabel>("imgIcon");
    lblFileDetails_ = built.Get<QLabel>("lblFileDetails");
    lblFileInfo_ = built.Get<QLabel>("lblFileInfo");
    auto* cmdOK = built.Get<QPushButton>("cmdOK");
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Step("FrmAbout.cmdOK", [&] { accept(); }); });
    AddHelpKey(this);
    Load(icon, programFile);
}

void FrmAbout::Load(const QIcon& icon, const std::string& programFile) {
    Step(kLoad, [&] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            // Centres the dialog across the screen and places it a third of the way down rather
            // than halfway.
            move((area.width() - width()) / 2, (area.height() - height()) / 3);
        }
    });
    Step(kLoad, [&] { setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProgramTitle)); });
    Step(kLoad, [&] { SetCaption(lblProjectName_, QString::fromLatin1(kProgramTitle)); });
    // The captions come from the layout table, where the layout test measures them.
    const QStringList info = AboutFileInfo(programFile);
    Step(kLoad, [&] {
        lblFileInfo_->setText(info.join(QLatin1Char('\n')));
        // The label shows one line per item, and SetWholeText is given the same items joined by
        // commas.
        SetWholeText(lblFileInfo_, info.join(QStringLiteral(", ")));
    });
    Step(kLoad, [&] {
        setWindowIcon(icon);
        imgIcon_->setPixmap(icon.pixmap(imgIcon_->size()));
        imgIcon_->setAccessibleName(QStringLiteral("Program icon"));
    });
}

} // namespace velmora::ui
