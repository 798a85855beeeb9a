/*
 * Shows the version history file in a sizable list window. The constructor builds the controls
 * from kFrmVersionLayout and then calls Load, which centres the window, writes the file with
 * NewVersionFileText if it does not exist, and reads it line by line into the list. Every later
 * resize runs PlaceControls, which works out the frame, list and Close button again from the
 * window's size in twips.
 */
#include "ui/about/frm_version.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "ui/about/frm_version_layout.h"
#include "ui/help.h"
#include "ui/twips.h"
#include "velmora_version.h"

namespace velmora::ui {

namespace {
// Every part of Load runs as its own Step under this one name.
constexpr const char* kLoad = "frmVersion.FormLoad";
constexpr int32_t kErrFileNotFound = 53;
constexpr int32_t kErrPathAccess = 75;
} // namespace

std::string NewVersionFileText(double now) {
    // The minor number is always written with at least two digits: major 1 with minor 5 writes
    // "Version = 1.05", and minor 12 writes "1.12".
    const std::string minor = (kVersionMinor < 10 ? "0" : "") + std::to_string(kVersionMinor);
    return FormatDate(now, "hh:mm") + "  " + FormatDate(now, "dd-mmm-yy") + "\t\tVersion = " +
           std::to_string(kVersionMajor) + "." + minor + "\r\n" + "\t1/     First Release\r\n";
}

FrmVersion::FrmVersion(const QIcon& icon, const std::string& versionFile, QWidget* parent)
    // Sizable, with no minimise button.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(kFrmVersionLayout[0].name));
    setWindowTitle(QString::fromUtf8(kFrmVersionLayout[0].caption));
    const BuiltLayout built = BuildLayout(this, kFrmVersionLayout);
    fraVersion_ = built.Get<QGroupBox>("fraVersion");
    lstVersion_ = built.Get<QListWidget>("lstVersion");
    cmdClose_ = built.Get<QPushButton>("cmdClose");
    connect(cmdClose_, &QPushButton::clicked, this, [this] { Step("frmVersion.cmdClose", [&] { accept(); }); });
    // Small enough to shrink, large enough that "Close" stays inside the window.
    setMinimumSize(TwipsSize(2400, 1800));
    AddHelpKey(this);
    Load(icon, versionFile);
}

void FrmVersion::Load(const QIcon& icon, const std::string& versionFile) {
    Step(kLoad, [&] {
        setWindowState(Qt::WindowNoState);
        // FormClientSize gives the client area from the table's first row, which is 6660 x 5190
        // twips.
        resize(FormClientSize(kFrmVersionLayout));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            // The window is centred across the screen, with a quarter of the spare height above
            // it.
            move((area.width() - width()) / 2, (area.height() - height()) / 4);
        }
    });
    Step(kLoad, [&] {
        namespace fs = std::filesystem;
        // An existing file is never rewritten, so lines added by hand survive.
        if (fs::exists(versionFile)) return;
        std::ofstream out(versionFile, std::ios::binary);
        out << NewVersionFileText(Now());
        out.close();
        // The stream is checked after close so that a failed open, write or flush is reported as
        // well.
        if (!out) throw VbError(kErrPathAccess, "Path/File access error: " + versionFile);
    });
    Step(kLoad, [&] {
        lstVersion_->clear();
        std::ifstream in(versionFile, std::ios::binary);
        if (!in) throw VbError(kErrFileNotFound, "File not found: " + versionFile);
        // Lines end in CR LF as written here; a line added by hand with an editor that
        // writes LF alone reads the same.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lstVersion_->addItem(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
        }
    });
    Step(kLoad, [&] { setWindowIcon(icon); });
}

void FrmVersion::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Step("frmVersion.FormResize", [&] { PlaceControls(); });
}

void FrmVersion::PlaceControls() {
    // The rules are in twips of the window's outer size.
    const int w = TwipsOf(width()) + kVersionFrameWidth;
    const int h = TwipsOf(height()) + kVersionFrameHeight;
    QRect frame = fraVersion_->geometry();
    QRect list = lstVersion_->geometry();
    frame.moveTopLeft(QPoint(Twips(60), Twips(60)));
    list.moveTopLeft(QPoint(Twips(120), Twips(200)));
    // At 500 twips or less the current width or height is kept, and only the positions are reset.
    if (w > 500) {
        frame.setWidth(Twips(w - 240));
        list.setWidth(Twips(w - 460));
    }
    if (h > 500) {
        frame.setHeight(Twips(h - 540));
        list.setHeight(Twips(h - 1500));
    }
    fraVersion_->setGeometry(frame);
    lstVersion_->setGeometry(list);
    cmdClose_->move(Twips(w - 1500), Twips(h - 1000));
}

} // namespace velmora::ui
