/*
 * Tests of the password entry window, opened over the main window (or the report window) by the
 * shared fixture. They cover the window's layout and challenge line, how typed text is matched
 * against the three level passwords, the upgrade of clear-text stored passwords to hashes, the
 * service code tied to the challenge line, what Cancel, Esc and Close do, modal opening from the
 * menus while the scan timer runs, and what the password box shows to assistive technology. Most
 * tests set GeneralSetup and CurrentPasswordLevel, type through TypePassword, and then check the
 * level it leaves and the main window's caption.
 */
#include <gtest/gtest.h>

#include <QAccessibleEditableTextInterface>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "db/password_hash.h"
#include "support/service_code.h"
#include "tests/ui/access/access_fixture.h"
#include "ui/report/frm_report.h"
#include "ui/setup/frm_setup.h"

namespace velmora::test {
namespace {

using PasswordWindow = AccessTest;

// A fresh window shows the clock's current date and time as dd/MM/yyyy HH:mm:ss, followed by "#"
// and four digits.
TEST_F(PasswordWindow, OpensCentredWithAFreshChallengeLine) {
    ui::FrmPassword& w = OpenPassword();
    EXPECT_EQ(w.windowTitle(), "Enter Password");
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_FALSE(flags &
                 (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Modal even though the fixture opens it with show().
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(In<QGroupBox>(&w, "Frame1")->title(), "Enter the password for Level 1, 2 or 3");
    EXPECT_EQ(In<QLineEdit>(&w, "Text1")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(In<QLineEdit>(&w, "Text1")->text(), "");

    const QString line = In<QLabel>(&w, "Label1")->text();
    // The label shows exactly the challenge the window will check a service code against.
    EXPECT_EQ(line, w.Challenge());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^05/03/2004 09:00:30 #\\d{4}$")).match(line).hasMatch())
        << line.toStdString();

    const QRect screen = w.screen()->geometry();
    const QSize outer = w.frameGeometry().size();
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
    // Centred vertically on half the free height, unlike the setup window's third.
    EXPECT_NEAR(w.frameGeometry().top(), (screen.height() - outer.height()) / 2, 2);

    // The menu bar holds Help alone, and Help opens the help file.
    const QList<QAction*> bar = In<QMenuBar>(&w, "mnuBar")->actions();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0]->text(), "&Help");
    // Triggering Help calls the help hook once and leaves the window open.
    bar[0]->trigger();
    EXPECT_EQ(helpOpened, 1);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PasswordWindow, PasswordsAreMatchedInLevelOrderTrimmedAndWithCase) {
    // Stored passwords for the three levels, the level before and after typing, and the caption
    // suffix expected afterwards.
    struct Case {
        const char *level1, *level2, *level3;
        int16_t before;
        const char* typed;
        int16_t after;
        const char* suffix;
    };
    const Case cases[] = {
        {"alpha", "beta", "gamma", 0, "beta", 2, " (Level 1 & 2)"},
        {"alpha", "beta", "gamma", 0, "  beta ", 2, " (Level 1 & 2)"}, // blanks around it
        {"alpha", "beta", "gamma", 0, "gamma", 3, " (Level 1, 2 & 3)"},
        {"alpha", "beta", "gamma", 3, "alpha", 1, " (Level 1)"},     // downwards too
        {"alpha", "beta", "gamma", 0, "BETA", 0, ""},                // other case: wrong
        {"alpha", "beta", "gamma", 2, "delta", 2, " (Level 1 & 2)"}, // wrong: no change
        {"same", "same", "gamma", 0, "same", 1, " (Level 1)"},       // shared: the lower
        {"alpha", "same", "same", 0, "same", 2, " (Level 1 & 2)"},
        {"alpha", "", "gamma", 0, "", 2, " (Level 1 & 2)"}, // an emptied entry
    };
    // Protection on for every case.
    GeneralSetup.PasswordEnabled = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at level " + std::to_string(c.before));
        GeneralSetup.PasswordLevel1 = c.level1;
        GeneralSetup.PasswordLevel2 = c.level2;
        GeneralSetup.PasswordLevel3 = c.level3;
        CurrentPasswordLevel = c.before;
        // Two minutes pass per case, so LastActivityTime equal to Now shows this OK restarted the
        // time-out.
        clock.AdvanceMinutes(2);
        // Levels are tried from 1 upwards: a password shared by two levels gives the lower one,
        // case must match, blanks around the text are trimmed, an empty typed text matches an
        // emptied entry, and a wrong password leaves the level as it was.
        EXPECT_EQ(TypePassword(QString::fromLatin1(c.typed)), c.after);
        // The suffix lists every level now open, or nothing at level 0.
        EXPECT_EQ(MainCaption(), std::string("Velmoraii - XYZ Corporation") + c.suffix);
        // Every OK restarts the time-out, a wrong password included.
        EXPECT_EQ(LastActivityTime, clock.Now());
    }
    // No message box is shown for any case, a wrong password included.
    EXPECT_TRUE(ui::QtUi::Shown().empty()) << "a wrong password says nothing";
    EXPECT_TRUE(reporter.texts.empty());
}

// The hidden help items appear only when the level 3 password is typed while the level is already
// 3.
TEST_F(PasswordWindow, TheLevelThreePasswordAtLevelThreeRevealsTheHiddenHelpItems) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordLevel3 = "gamma";
    QAction* log = Action("mnuHelpViewStatusLog");
    QAction* messages = Action("mnuHelpShowStatusMessages");

    CurrentPasswordLevel = 2;
    // Raised from 2 to 3: the items stay hidden.
    EXPECT_EQ(TypePassword(QStringLiteral("gamma")), 3);
    EXPECT_FALSE(log->isVisible());
    EXPECT_FALSE(messages->isVisible());

    // Typed again at level 3: now they are shown.
    EXPECT_EQ(TypePassword(QStringLiteral("gamma")), 3);
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(messages->isVisible());
}

TEST_F(PasswordWindow, AnOlderFilesPasswordsWorkAndAreStoredHashedAtTheFirstEntry) {
    // Reads the configuration database directly, bypassing GeneralSetup.
    RawDb file(ConfigDbPath);
    const auto stored = [&](int level) {
        return file.Scalar("SELECT Value FROM General_Information WHERE Item = 'Password Level " +
                           std::to_string(level) + "'");
    };
    // Reloads GeneralSetup from the file alone, then turns protection on at level 0.
    const auto restart = [] {
        GeneralSetup = GeneralSetupRec{};
        OnStart2_GetGenSetup();
        GeneralSetup.PasswordEnabled = 1;
        CurrentPasswordLevel = 0;
    };
    // The three rows as an older program left them.
    for (const auto& [level, word] : {std::pair{1, "alpha"}, {2, "beta"}, {3, "gamma"}})
        ASSERT_EQ(file.Exec("UPDATE General_Information SET Value = '" + std::string(word) +
                            "' WHERE Item = 'Password Level " + std::to_string(level) + "'"),
                  SQLITE_OK);
    restart();

    // A wrong password is refused and changes nothing in the file.
    EXPECT_EQ(TypePassword(QStringLiteral("delta")), 0);
    EXPECT_EQ(stored(2), "beta");

    // The first correct entry rewrites all three levels as hashes, not only the level that
    // matched.
    EXPECT_EQ(TypePassword(QStringLiteral("beta")), 2);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(KindOfStoredPassword(stored(level)), StoredPasswordKind::Hashed) << stored(level);
    }
    const std::string hashed = stored(2);

    // Read back from the file alone, each level still opens with its own password only.
    restart();
    struct Case {
        const char* typed;
        int16_t level;
    };
    // From the hashed file: "alpha" opens level 1; "delta", "Alpha" and an empty text are refused
    // and leave it at 1; " beta " is trimmed and opens 2; "gamma" opens 3.
    for (const Case& c : {Case{"alpha", 1}, Case{"delta", 1}, Case{"Alpha", 1}, Case{"", 1}, Case{" beta ", 2},
                          Case{"gamma", 3}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypePassword(QString::fromLatin1(c.typed)), c.level);
    }
    // Hashes already stored are not rewritten at later entries.
    EXPECT_EQ(stored(2), hashed) << "a hashed password is not stored again at each entry";
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}

// The service code is derived from the challenge line shown, and is accepted only for that line.
TEST_F(PasswordWindow, TheServiceCodeServesOnlyWhileItsLineIsShown) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordLevel3 = "gamma";

    OpenPassword();
    const std::string first = password->Challenge().toStdString();
    // The code for the line just shown.
    const std::string code = *ServiceCode(first);
    Enter(QString::fromStdString(code));
    EXPECT_EQ(CurrentPasswordLevel, 3);
    // The code grants level 3, but only the level 3 password reveals the hidden help items.
    EXPECT_FALSE(Action("mnuHelpViewStatusLog")->isVisible()) << "only the level-3 password reveals";

    CurrentPasswordLevel = 1;
    // One second later the new window shows a different line, so the old code is refused and the
    // level stays 1.
    clock.AdvanceSeconds(1);
    OpenPassword();
    ASSERT_NE(password->Challenge().toStdString(), first);
    Enter(QString::fromStdString(code));
    EXPECT_EQ(CurrentPasswordLevel, 1);

    // Nothing typed is never the code, even while every password is set.
    OpenPassword();
    // An empty entry must not pass as the code.
    Enter(QString());
    EXPECT_EQ(CurrentPasswordLevel, 1);
    EXPECT_TRUE(reporter.texts.empty());
}

// Esc in the password box and Cancel (Command2) drop the level to 0; Close (Command3) keeps it.
// Esc with focus on a button leaves the window open, so Close is pressed afterwards.
TEST_F(PasswordWindow, CancelAndEscDropToZeroCloseChangesNothing) {
    struct Case {
        const char* how;
        int16_t after;
    };
    const Case cases[] = {{"Esc in the box", 0}, {"Cancel", 0}, {"Close", 2}, {"Esc on a button", 2}};
    GeneralSetup.PasswordEnabled = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CurrentPasswordLevel = 2;
        SetPassword();
        ASSERT_EQ(MainCaption(), "Velmoraii - XYZ Corporation (Level 1 & 2)");
        ui::FrmPassword& w = OpenPassword();
        // Text is typed but never confirmed with OK.
        QTest::keyClicks(In<QLineEdit>(&w, "Text1"), QStringLiteral("typed"));
        const std::string how = c.how;
        if (how == "Esc in the box") {
            QTest::keyClick(In<QLineEdit>(&w, "Text1"), Qt::Key_Escape);
        } else if (how == "Esc on a button") {
            auto* ok = In<QPushButton>(&w, "Command1");
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible());
            QTest::mouseClick(In<QPushButton>(&w, "Command3"), Qt::LeftButton);
        } else {
            QTest::mouseClick(In<QPushButton>(&w, how == "Cancel" ? "Command2" : "Command3"), Qt::LeftButton);
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(CurrentPasswordLevel, c.after);
        EXPECT_EQ(MainCaption(),
                  c.after == 0 ? "Velmoraii - XYZ Corporation" : "Velmoraii - XYZ Corporation (Level 1 & 2)");
        password.reset();
    }
}

TEST_F(PasswordWindow, TheMenuOpensItModallyWhileTheScanCycleTicks) {
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 2;
    SetPassword();
    int ticks = 0;
    // Counts ticks of the main window's general timer while the modal window is up.
    QObject::connect(frm->GeneralTimer(), &QTimer::timeout, [&] { ++ticks; });
    frm->GeneralTimer()->start();

    // The menu opens the window modally; WhileModal drives it from a queued call, so the test does
    // not block.
    WhileModal(Action("mnuOptionsPasswordsPassword"), [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmPassword");
        // The scan cycle keeps ticking behind the modal window; with ScanRate 0 a tick reads
        // nothing, and the panel shows "Ready".
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }, 3000)) << "no tick behind the window";
        EXPECT_EQ(Panel("pnlScanTime")->Caption(), "Ready");
        // Esc in the box closes the window and drops the level to 0.
        QTest::keyClick(In<QLineEdit>(w, "Text1"), Qt::Key_Escape);
    });
    frm->GeneralTimer()->stop();
    EXPECT_EQ(CurrentPasswordLevel, 0);
    EXPECT_EQ(MainCaption(), "Velmoraii - XYZ Corporation");
}

TEST_F(PasswordWindow, SetupIsRefusedAtLevelOneAndOpensAfterTheLevelTwoPassword) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordLevel2 = "beta";
    CurrentPasswordLevel = 1;
    // The hook loads the real setup form, so the menu item can open it.
    frm->Hooks().loadSetupForm = [this] { ui::LoadSetupForm(*frm); };
    // The answer given to the level-check message box.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Action("mnuOptionsSetup")->trigger();
    // At level 1 nothing opens: only the box saying level 2 is required.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    EXPECT_EQ(ui::QtUi::Shown()[0].title, "Password Check - Level 2 Required");
    EXPECT_TRUE(ui::QtUi::Shown()[0].text.contains("The current Password Level is set to Level 1."));

    // After the level 2 password, the same menu opens frmSetup, and no further message is shown.
    EXPECT_EQ(TypePassword(QStringLiteral("beta")), 2);
    bool opened = false;
    WhileModal(Action("mnuOptionsSetup"), [&](QWidget* w) {
        opened = w->objectName() == "frmSetup";
        QTest::mouseClick(In<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(ui::QtUi::Shown().size(), 1u);
}

// With protection off, both setup windows open at level 0 with no level check.
TEST_F(PasswordWindow, WithProtectionOffEverythingOpensAtLevelZero) {
    GeneralSetup.PasswordEnabled = 0;
    CurrentPasswordLevel = 0;
    SetPassword();
    EXPECT_TRUE(Action("mnuOptionsPasswordsSetup")->isVisible());
    WhileModal(Action("mnuOptionsPasswordsSetup"), [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmPasswordSetup");
        QTest::mouseClick(In<QPushButton>(w, "Command2"), Qt::LeftButton);
    });
    frm->Hooks().loadSetupForm = [this] { ui::LoadSetupForm(*frm); };
    WhileModal(Action("mnuOptionsSetup"), [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmSetup");
        QTest::mouseClick(In<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    });
    EXPECT_TRUE(ui::QtUi::Shown().empty());

    // With protection on, the entry is gone below level 3.
    GeneralSetup.PasswordEnabled = 1;
    // SetPassword applies the new setting to the menus.
    SetPassword();
    EXPECT_FALSE(Action("mnuOptionsPasswordsSetup")->isVisible());
}

TEST_F(PasswordWindow, ThePasswordBoxIsAPasswordFieldThatHidesItsText) {
    ui::FrmPassword& w = OpenPassword();
    QTest::keyClicks(In<QLineEdit>(&w, "Text1"), QStringLiteral("secret"));
    // Six characters typed, six asterisks shown.
    EXPECT_EQ(In<QLineEdit>(&w, "Text1")->displayText(), "******");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QAccessibleInterface* box = Accessible(window, QStringLiteral("Password"), QAccessible::EditableText);
    ASSERT_NE(box, nullptr);
    // The box is marked as a password edit, and neither its value nor its full text through the
    // text interface contains what was typed.
    EXPECT_TRUE(box->state().passwordEdit);
    EXPECT_FALSE(box->text(QAccessible::Value).contains(QStringLiteral("secret")));
    ASSERT_NE(box->textInterface(), nullptr);
    const QString all = box->textInterface()->text(0, box->textInterface()->characterCount());
    EXPECT_FALSE(all.contains(QStringLiteral("secret"))) << all.toStdString();

    // The buttons are found and pressed under their captions.
    for (const char* caption : {"OK", "Close"})
        EXPECT_NE(Accessible(window, QString::fromLatin1(caption), QAccessible::Button), nullptr) << caption;
    QAccessibleInterface* cancel = Accessible(window, QStringLiteral("Cancel"), QAccessible::Button);
    ASSERT_NE(cancel, nullptr);
    // Level 3 first, so the drop to 0 shows that Cancel acted.
    CurrentPasswordLevel = 3;
    cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is delivered as an animated click, so the test waits for the window to close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); })); // a press is an animated click
    EXPECT_EQ(CurrentPasswordLevel, 0);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// The password window opened from the report window's menus belongs to the report window, and the
// level it sets reaches both windows' captions and menus.
TEST_F(PasswordWindow, TheReportWindowsPasswordsMenuOpensItOverTheReportWindow) {
    ui::ReportDisplay both(report); // the main window and the report window follow the level
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordLevel3 = "gamma";
    report.Open(clock.Now(), 1);
    ui::FrmReport* frmReport = report.Loaded();
    ASSERT_NE(frmReport, nullptr);
    QAction* passwords = In<QAction>(frmReport, "mnuOptionsPassPasswords");
    QAction* setupEntry = In<QAction>(frmReport, "mnuOptionsPassSetup");
    // The passwords entry carries the Ctrl+P shortcut.
    EXPECT_EQ(passwords->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The setup entry is hidden until level 3 is reached.
    EXPECT_FALSE(setupEntry->isVisible());

    WhileModal(passwords, [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmPassword");
        // Parented to the report window, not the main window.
        EXPECT_EQ(w->parentWidget(), frmReport);
        QTest::keyClicks(In<QLineEdit>(w, "Text1"), QStringLiteral("gamma"));
        QTest::keyClick(In<QLineEdit>(w, "Text1"), Qt::Key_Return);
    });
    // Both captions gain the level 3 suffix.
    EXPECT_EQ(frmReport->windowTitle(), "Velmoraii Reporter - XYZ Corporation (Level 1, 2 & 3)");
    EXPECT_EQ(MainCaption(), "Velmoraii - XYZ Corporation (Level 1, 2 & 3)");
    // At level 3 the setup entry becomes visible.
    EXPECT_TRUE(setupEntry->isVisible());

    WhileModal(setupEntry, [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmPasswordSetup");
        EXPECT_EQ(w->parentWidget(), frmReport);
        // Closed without saving.
        QTest::mouseClick(In<QPushButton>(w, "Command2"), Qt::LeftButton);
    });

    // Esc drops the level to 0: both captions lose their suffix, and the setup entry is hidden
    // again.
    WhileModal(passwords, [&](QWidget* w) { QTest::keyClick(In<QLineEdit>(w, "Text1"), Qt::Key_Escape); });
    EXPECT_EQ(frmReport->windowTitle(), "Velmoraii Reporter - XYZ Corporation");
    EXPECT_EQ(MainCaption(), "Velmoraii - XYZ Corporation");
    EXPECT_FALSE(setupEntry->isVisible());
}

} // namespace
} // namespace velmora::test
