/*
 * Tests of the password setup window, opened over the main window by the shared fixture and driven
 * by its control names: the three level boxes (Text1 to Text3), the time-out check (Check1), the
 * protection check (Check2), the minutes list (Combo1), Save (Command1) and Close (Command2). Each
 * test sets GeneralSetup, opens the window, types and presses, then checks GeneralSetup, the
 * configuration database rows, the main window's caption and menus, and LastActivityTime against
 * the fake clock. Restart clears GeneralSetup and loads it again from the database, so a test
 * after it sees only what Save actually stored.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>

#include "db/password_hash.h"
#include "tests/ui/access/access_fixture.h"

namespace velmora::test {
namespace {

// Each helper looks its control up by object name in the open setup window; In adds a failure when
// the control is missing.
class PasswordSetup : public AccessTest {
  protected:
    QLineEdit* Box(const char* name) { return In<QLineEdit>(setup.get(), name); }
    QCheckBox* Check(const char* name) { return In<QCheckBox>(setup.get(), name); }
    QComboBox* Minutes() { return In<QComboBox>(setup.get(), "Combo1"); }
    void Press(const char* name) { QTest::mouseClick(In<QPushButton>(setup.get(), name), Qt::LeftButton); }
    // Clears the box, then types key by key, so the box's 20-character limit applies to what is
    // typed.
    void Retype(const char* name, const QString& text) {
        Box(name)->clear();
        QTest::keyClicks(Box(name), text);
    }
    // What a restart would read back from the configuration database.
    static void Restart() {
        // Starts from a default record, so a value that was never stored cannot survive from
        // memory.
        GeneralSetup = GeneralSetupRec{};
        OnStart2_GetGenSetup();
    }
};

TEST_F(PasswordSetup, OpensWithTheSettingsButNoPassword) {
    // Three kinds of stored value: a real hash shows "(unchanged)", this hash-like text shows
    // "(unreadable)", and a single blank shows "(none)".
    GeneralSetup.PasswordLevel1 = HashPassword("one");
    GeneralSetup.PasswordLevel2 = "$pbkdf2-sha256$120000$c2FsdHNhbHQ$cut";
    GeneralSetup.PasswordLevel3 = " ";
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordTimeOutEnabled = 0;
    GeneralSetup.PasswordTimeOutMinutes = 7;
    OpenSetup();

    EXPECT_EQ(setup->windowTitle(), "Password Setup");
    // Neither a close nor a minimize button on the frame.
    EXPECT_FALSE(setup->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    const QRect screen = setup->screen()->geometry();
    EXPECT_NEAR(setup->frameGeometry().center().x(), screen.center().x(), 2);
    // Placed a third of the way down the free height: on a 1080-pixel screen a 300-pixel window
    // has its top at (1080 - 300) / 3 = 260.
    EXPECT_NEAR(setup->frameGeometry().top(), (screen.height() - setup->frameGeometry().height()) / 3, 2);

    // Only a hint of what each level has: the stored passwords cannot be shown.
    EXPECT_EQ(Box("Text1")->placeholderText(), "(unchanged)");
    EXPECT_EQ(Box("Text2")->placeholderText(), "(unreadable)");
    EXPECT_EQ(Box("Text3")->placeholderText(), "(none)");
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        EXPECT_EQ(Box(name)->text(), "") << name;
        // The same 20-character limit that Save relies on for Text3.
        EXPECT_EQ(Box(name)->maxLength(), 20) << name;
        EXPECT_EQ(Box(name)->echoMode(), QLineEdit::Normal) << name;
    }
    // Check2 follows PasswordEnabled and Check1 follows PasswordTimeOutEnabled.
    EXPECT_TRUE(Check("Check2")->isChecked());
    EXPECT_FALSE(Check("Check1")->isChecked());
    EXPECT_EQ(Minutes()->currentText(), "7");
    EXPECT_FALSE(Minutes()->isEditable());
    // The list holds 1 to 20 minutes, so index i shows i + 1.
    ASSERT_EQ(Minutes()->count(), 20);
    EXPECT_EQ(Minutes()->itemText(0), "1");
    EXPECT_EQ(Minutes()->itemText(19), "20");
    EXPECT_TRUE(reporter.texts.empty());
}

// 30 is not in the list, so the window falls back to the first item and reports the bad value.
TEST_F(PasswordSetup, AStoredThirtyMinutesOpensAtOneAndIsReported) {
    GeneralSetup.PasswordTimeOutMinutes = 30;
    OpenSetup();
    EXPECT_EQ(Minutes()->currentText(), "1");
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>{"frmPasswordSetup.Load, Line: 0, Error: 380-Invalid property value"});

    // Save stores the 1 that is shown, and the restart confirms that the database holds it.
    Press("Command1");
    EXPECT_EQ(GeneralSetup.PasswordTimeOutMinutes, 1);
    Restart();
    EXPECT_EQ(GeneralSetup.PasswordTimeOutMinutes, 1);
}

TEST_F(PasswordSetup, SaveStoresTrimmedPasswordsHashedAndStaysOpen) {
    // A password in clear text, as an older file stored it.
    GeneralSetup.PasswordLevel1 = "old one"; // an older file's, in clear
    OpenSetup();
    // Leading and trailing blanks are trimmed, so the stored hash must match "word".
    Retype("Text1", QStringLiteral("  word "));
    Retype("Text2", QStringLiteral("level two"));
    // 26 letters typed; the box keeps only the first 20, "abcdefghijklmnopqrst".
    Retype("Text3", QStringLiteral("abcdefghijklmnopqrstuvwxyz")); // the box takes 20
    QTest::mouseClick(Check("Check1"), Qt::LeftButton);
    // Index 14 is 15 minutes.
    Minutes()->setCurrentIndex(14);
    // Moving the clock first means that LastActivityTime equal to Now shows Save restarted the
    // time-out.
    clock.AdvanceMinutes(3);
    Press("Command1");

    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(LastActivityTime, clock.Now());
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        // After Save every box is emptied and, now holding a hash, shows "(unchanged)".
        EXPECT_EQ(Box(name)->text(), "") << "what was typed does not stay on the screen";
        EXPECT_EQ(Box(name)->placeholderText(), "(unchanged)");
    }
    RawDb file(ConfigDbPath);
    const auto stored = [&](int level) {
        return file.Scalar("SELECT Value FROM General_Information WHERE Item = 'Password Level " +
                           std::to_string(level) + "'");
    };
    // Read from the database before the restart, so the equality below shows memory and the file
    // agree.
    const std::string first = stored(1);
    Restart();
    EXPECT_EQ(GeneralSetup.PasswordLevel1, first);
    EXPECT_TRUE(PasswordMatches(GeneralSetup.PasswordLevel1, "word"));
    EXPECT_TRUE(PasswordMatches(GeneralSetup.PasswordLevel2, "level two"));
    EXPECT_TRUE(PasswordMatches(GeneralSetup.PasswordLevel3, "abcdefghijklmnopqrst"));
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(KindOfStoredPassword(stored(level)), StoredPasswordKind::Hashed) << stored(level);
    EXPECT_EQ(GeneralSetup.PasswordTimeOutEnabled, 1);
    EXPECT_EQ(GeneralSetup.PasswordTimeOutMinutes, 15);

    // The same password saved again is stored under a new salt; a box left alone keeps its
    // password as stored.
    const std::string second = stored(2);
    // Only Text1 is typed again: its hash changes under a new salt, while the untouched Text2
    // keeps its stored hash.
    Retype("Text1", QStringLiteral("word"));
    Press("Command1");
    EXPECT_NE(stored(1), first);
    EXPECT_TRUE(PasswordMatches(stored(1), "word"));
    EXPECT_EQ(stored(2), second);

    // Close discards what was not saved.
    const std::string saved = GeneralSetup.PasswordLevel1;
    Retype("Text1", QStringLiteral("unsaved"));
    // Close hides the window without saving, so the in-memory password stays as last saved.
    Press("Command2");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(GeneralSetup.PasswordLevel1, saved);
}

// At level 3 the setup entry is open to the operator, so protection can be switched off from here.
TEST_F(PasswordSetup, ProtectionOffAtLevelThreeDropsTheLevelAndOnAgainHidesTheEntry) {
    GeneralSetup.PasswordEnabled = 1;
    CurrentPasswordLevel = 3;
    SetPassword();
    OpenSetup();

    // Unchecks protection; Save then drops the level to 0 and the caption loses its level suffix.
    QTest::mouseClick(Check("Check2"), Qt::LeftButton);
    Press("Command1");
    EXPECT_EQ(CurrentPasswordLevel, 0);
    EXPECT_EQ(MainCaption(), "Velmoraii - XYZ Corporation");
    EXPECT_TRUE(Action("mnuOptionsPasswordsSetup")->isVisible()) << "open to all without protection";

    // Switched on again at level 0: the entry goes at once, the window stays.
    QTest::mouseClick(Check("Check2"), Qt::LeftButton);
    // Saved at level 0 with protection on again, the entry is hidden at once, yet the open window
    // stays.
    Press("Command1");
    EXPECT_EQ(GeneralSetup.PasswordEnabled, 1);
    EXPECT_FALSE(Action("mnuOptionsPasswordsSetup")->isVisible());
    EXPECT_TRUE(setup->isVisible());
}

// A box typed in and then emptied is an edit to an empty password, unlike a box never touched,
// which keeps its password.
TEST_F(PasswordSetup, AnEmptiedPasswordMatchesNothingTypedUntilTheRestart) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordLevel1 = "alpha";
    GeneralSetup.PasswordLevel2 = "beta";
    GeneralSetup.PasswordLevel3 = "gamma";
    OpenSetup();
    Retype("Text2", QStringLiteral("x")); // typed in, then emptied
    QTest::keyClick(Box("Text2"), Qt::Key_Backspace);
    Press("Command1");
    // Closed before the password window is opened.
    Press("Command2");

    // Until the restart the level 2 password is empty in memory, so typing nothing matches it.
    EXPECT_EQ(TypePassword(QString()), 2);
    // The database keeps an empty text as one blank, which nothing typed can match.
    Restart();
    // Back to 0, so each match below must raise the level by itself.
    CurrentPasswordLevel = 0;
    EXPECT_EQ(GeneralSetup.PasswordLevel2, " ");
    EXPECT_EQ(TypePassword(QString()), 0);
    // The old "beta" no longer matches either.
    EXPECT_EQ(TypePassword(QStringLiteral("beta")), 0);
}

// Each case moves the mouse over one control; `counts` says whether that move must restart the
// time-out. The label, the minutes frame and the minutes list do not count.
TEST_F(PasswordSetup, MovingAndClickingInTheWindowRestartsTheTimeOut) {
    OpenSetup();
    struct Case {
        const char* over;
        bool counts;
    };
    const Case cases[] = {
        {"frmPasswordSetupSurface", true},
        {"Text1", true},
        {"Text2", true},
        {"Text3", true},
        {"Check1", true},
        {"Check2", true},
        {"Command1", true},
        {"Command2", true},
        {"Label1", false},
        {"Frame2", false},
        {"Combo1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        QWidget* w = In<QWidget>(setup.get(), c.over);
        // A point of the widget's own: the bare window left of the frames, the frame's border.
        const QPoint at = std::string(c.over) == "frmPasswordSetupSurface" ? QPoint(2, 2)
                          : std::string(c.over) == "Frame2"                ? QPoint(2, w->height() / 2)
                                                                           : w->rect().center();
        // A minute passes before each move, so LastActivityTime equal to Now can only come from
        // this move.
        clock.AdvanceMinutes(1);
        MoveOver(w, at);
        EXPECT_EQ(LastActivityTime == clock.Now(), c.counts);
    }
    for (const char* check : {"Check1", "Check2"}) {
        clock.AdvanceMinutes(1);
        // click() sends no mouse event, so the check boxes restart the time-out on being toggled,
        // not only on mouse moves.
        Check(check)->click(); // a click from the keyboard or a reader, with no mouse move
        EXPECT_EQ(LastActivityTime, clock.Now()) << check;
    }
}

// With a 5-minute time-out, activity every 4 minutes holds level 3 across ticks 8 minutes apart.
// After Close, 4 minutes pass and the level holds; one more minute makes 5 minutes since Close,
// and the level drops to 0.
TEST_F(PasswordSetup, WorkingInTheWindowKeepsTheLevelPastItsTimeOut) {
    GeneralSetup.PasswordEnabled = 1;
    GeneralSetup.PasswordTimeOutEnabled = 1;
    GeneralSetup.PasswordTimeOutMinutes = 5;
    CurrentPasswordLevel = 3;
    SetPassword();
    OpenSetup();
    const auto tick = [] {
        // Clearing LastPasswordCheck makes this tick look at the time-out now rather than wait for
        // the next half-minute check.
        LastPasswordCheck = 0; // the time-out is looked at every half minute
        TmrGeneral_Tick();
    };

    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMinutes(4);
        MoveOver(Box("Text1"), QPoint(3 + i, 3));
        clock.AdvanceMinutes(4);
        tick();
        ASSERT_EQ(CurrentPasswordLevel, 3) << "after " << (i + 1) * 8 << " minutes";
    }
    clock.AdvanceMinutes(4);
    Press("Command2");
    clock.AdvanceMinutes(4);
    tick();
    EXPECT_EQ(CurrentPasswordLevel, 3) << "Close counts as activity";
    clock.AdvanceMinutes(1);
    tick();
    EXPECT_EQ(CurrentPasswordLevel, 0);
    EXPECT_EQ(MainCaption(), "Velmoraii - XYZ Corporation");
}

TEST_F(PasswordSetup, EveryControlIsReachableUnderItsCaption) {
    OpenSetup();
    // The window's accessible tree, searched by caption and role.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(setup.get());
    for (const char* name : {"Level 1 Password =", "Level 2 Password =", "Level 3 Password ="})
        EXPECT_NE(Accessible(window, QString::fromLatin1(name), QAccessible::EditableText), nullptr) << name;
    // A list box is named by its current item on this desktop; its label comes as a relation.
    QAccessibleInterface* minutes = QAccessible::queryAccessibleInterface(Minutes());
    // The list is read through its own interface, since it is not found by its label's name.
    ASSERT_NE(minutes, nullptr);
    QStringList labels;
    // Each relation pairs a labelling interface with the kind of relation; only the labels' names
    // are kept.
    for (const auto& [label, relation] : minutes->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_TRUE(labels.contains(QStringLiteral("Timeout Period (mins):"))) << labels.join(u'|').toStdString();
    for (const char* name : {"Save", "Close"})
        EXPECT_NE(Accessible(window, QString::fromLatin1(name), QAccessible::Button), nullptr) << name;

    QAccessibleInterface* protection =
        Accessible(window, QStringLiteral("Enable Password Protection"), QAccessible::CheckBox);
    ASSERT_NE(protection, nullptr);
    // Protection starts off in this fixture, so the toggle below must turn it on.
    ASSERT_FALSE(Check("Check2")->isChecked());
    // The accessible toggle action checks the box just as a click would.
    protection->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(Check("Check2")->isChecked());
    EXPECT_NE(Accessible(window, QStringLiteral("Enable Password Time Out"), QAccessible::CheckBox), nullptr);
}

} // namespace
} // namespace velmora::test
