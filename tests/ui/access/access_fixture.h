// The main window with its password menus bound, a configuration database in a
// temporary program folder (Save writes it), and helpers to open, drive and read the two
// password windows.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/scan_cycle.h"
#include "db/config_db.h"
#include "tests/db/db_fixture.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/access/frm_password.h"
#include "ui/access/frm_password_setup.h"
#include "ui/access/password_menus.h"
#include "ui/report/report_window.h"

namespace velmora::test {

class AccessTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        GeneralSetup.ClientName = "XYZ Corporation";
        GeneralSetup.ScanRate = 0; // a tick reads nothing
        CheckTableGeneralInformation();
        ui::BindPasswordWindows(*frm, report);
        SetPassword();
    }
    void TearDown() override {
        password.reset();
        setup.reset();
        MainWindowTest::TearDown();
    }

    // A password window shown over the main window, as the menu opens it (not modal here,
    // so the test can drive it).
    ui::FrmPassword& OpenPassword() {
        ui::PasswordWindowHooks hooks;
        hooks.revealHiddenHelp = [this] { frm->ShowHiddenHelpItems(); };
        hooks.help = [this] { ++helpOpened; };
        password = std::make_unique<ui::FrmPassword>(frm.get(), std::move(hooks));
        password->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(password.get()));
        return *password;
    }
    ui::FrmPasswordSetup& OpenSetup() {
        setup = std::make_unique<ui::FrmPasswordSetup>(frm.get());
        setup->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
        return *setup;
    }

    template <class W> static W* In(QWidget* window, const char* name) {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types into the password box and ends with Enter (OK) or Esc (Cancel).
    void Enter(const QString& typed, Qt::Key finish = Qt::Key_Return) {
        auto* box = In<QLineEdit>(password.get(), "Text1");
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, finish);
    }

    // Opens a password window, types, presses Enter; returns the level it leaves.
    int16_t TypePassword(const QString& typed) {
        OpenPassword();
        Enter(typed);
        EXPECT_FALSE(password->isVisible());
        password.reset();
        return CurrentPasswordLevel;
    }

    // Runs `drive` while the window a menu item opened modally is up; the window must be
    // closed by `drive` (it is closed for it on failure, so a test never hangs).
    void WhileModal(QAction* menuItem, const std::function<void(QWidget*)>& drive) {
        QTimer::singleShot(0, frm.get(), [&] {
            QWidget* modal = nullptr;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }));
            if (!modal) return;
            drive(modal);
            if (modal->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                modal->close();
            }
        });
        menuItem->trigger();
    }

    // The accessible interface under `root` with this name and role, depth first.
    static QAccessibleInterface* Accessible(QAccessibleInterface* root, const QString& name,
                                            QAccessible::Role role) {
        if (!root) return nullptr;
        if (root->text(QAccessible::Name) == name && root->role() == role) return root;
        for (int i = 0; i < root->childCount(); ++i) {
            if (QAccessibleInterface* hit = Accessible(root->child(i), name, role)) return hit;
        }
        return nullptr;
    }

    // Mouse movement with no button over `w` at `at`, delivered as the window system would
    // (a widget that does not track the mouse passes it on to its parents). The offscreen
    // platform sends a moved cursor to the first window under it, which is the main window
    // wherever the dialog overlaps it, so the move is delivered to the widget directly.
    static void MoveOver(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    std::string MainCaption() const { return frm->windowTitle().toStdString(); }

    TempProgramFolder folder;
    ui::ReportWindow report;
    std::unique_ptr<ui::FrmPassword> password;
    std::unique_ptr<ui::FrmPasswordSetup> setup;
    int helpOpened = 0;
};

} // namespace velmora::test
