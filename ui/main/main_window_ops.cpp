#include "ui/main/main_window_ops.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "app/shutdown.h"
#include "runtime/errors.h"
#include "ui/main/frm_main.h"
#include "ui/twips.h"

namespace velmora::ui {

namespace {

constexpr int32_t kErrInvalidPicture = 481;

QPixmap LoadPicture(const std::string& path) {
    QPixmap picture;
    if (!picture.load(QString::fromStdString(path))) throw VbError(kErrInvalidPicture, "Invalid picture");
    return picture;
}

MainWindowOps::Extent InTwips(QSize pixels) {
    return {TwipsOf(pixels.width()), TwipsOf(pixels.height())};
}

} // namespace

void FrmMainOps::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void FrmMainOps::SetLogoPicture(const std::string& path) {
    main_.SetLogo(LoadPicture(path));
}

void FrmMainOps::SetIcon(const std::string& path) {
    LoadPicture(path); // only to refuse a file that is no picture
    // The icon from the file itself keeps every size an .ico holds.
    main_.setWindowIcon(QIcon(QString::fromStdString(path)));
}

MainWindowOps::Extent FrmMainOps::ScreenSize() {
    const QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    if (!screen) throw VbError(kErrInvalidCall);
    return InTwips(screen->geometry().size());
}

MainWindowOps::Extent FrmMainOps::WindowSize() {
    // Before the window is first shown the desktop has not told its frame yet; the outer
    // size is then at least the design's.
    return InTwips(main_.frameGeometry().size().expandedTo(FrmMain::OuterSize()));
}

void FrmMainOps::Move(int left, int top) {
    main_.move(Twips(left), Twips(top));
}

void FrmMainOps::Show() {
    main_.show();
}

void FrmMainOps::Hide() {
    main_.hide();
}

void FrmMainOps::EnableTimer() {
    main_.GeneralTimer()->start();
}

void FrmMainOps::ResetSensorList() {
    main_.ResetSensorList();
}

void FrmMainOps::SetMainForm() {
    main_.SetMainForm();
}

void FrmMainOps::OpenReportWindow(double reportDate) {
    // The same way in as the "Reports" button, for shift 1.
    if (main_.Hooks().openReport) main_.Hooks().openReport(reportDate, 1);
}

void BindShutDown(FrmMain& main, std::function<void()> end) {
    main.Hooks().mayClose = [end = std::move(end)] {
        if (FrmMain_Unload() == CloseDecision::Refuse) return false;
        end();
        return true;
    };
    main.Hooks().fileExit = [] { MnuFileExit_Click(); };
}

} // namespace velmora::ui
