// The setup window over a shown main window, a configuration database in a temporary
// program folder, a fake tag library whose dialog can return a chosen number, and helpers that
// read and press controls the way a screen reader does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/config_db.h"
#include "tests/db/db_fixture.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/setup/frm_setup.h"

namespace velmora::test {

// A control as a screen reader finds it: by role and name (and description, when given)
// anywhere below `root`.
inline QAccessibleInterface* FindAccessible(QObject* root, QAccessible::Role role, const QString& name,
                                            const QString& description = {}) {
    std::function<QAccessibleInterface*(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        if (!i) return static_cast<QAccessibleInterface*>(nullptr);
        if (i->role() == role && i->text(QAccessible::Name) == name &&
            (description.isNull() || i->text(QAccessible::Description) == description))
            return i;
        for (int k = 0; k < i->childCount(); ++k)
            if (QAccessibleInterface* found = walk(i->child(k))) return found;
        return static_cast<QAccessibleInterface*>(nullptr);
    };
    return walk(QAccessible::queryAccessibleInterface(root));
}

// Presses a button (or toggles a check box) through its accessible action. The action
// clicks the way a user does, a moment later; this waits until the click has landed.
inline bool PressAccessible(QAccessibleInterface* i) {
    if (!i || !i->actionInterface()) return false;
    const QStringList actions = i->actionInterface()->actionNames();
    for (const QString& a :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (!actions.contains(a)) continue;
        auto* button = qobject_cast<QAbstractButton*>(i->object());
        int clicks = 0;
        QMetaObject::Connection counting;
        if (button) counting = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        i->actionInterface()->doAction(a);
        const bool landed = !button || QTest::qWaitFor([&] { return clicks > 0; }, 2000);
        QObject::disconnect(counting);
        return landed;
    }
    return false;
}

// The texts of the labels a control is labelled by (how a screen reader finds the label
// of a drop-down list, whose own name is its current item).
inline QStringList LabelsOf(QAccessibleInterface* i) {
    QStringList labels;
    for (const auto& [other, relation] : i->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    return labels;
}

// Runs `act` on the modal window of class W from inside its own event loop once it is
// shown; a window `act` leaves open is then closed, so a failed step cannot hang the test.
// The probe stops looking when it goes out of scope.
template <class W> class WhenModal {
  public:
    explicit WhenModal(std::function<void(W&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    bool Ran() const { return ran_; }

  private:
    void Poll() {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        timer_.stop();
        ran_ = true;
        act_(*w);
        if (w->isVisible()) w->reject();
    }
    std::function<void(W&)> act_;
    QTimer timer_;
    bool ran_ = false;
};

class SetupTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CheckTableGeneralInformation();
        CheckTableShiftSetup();
    }
    void TearDown() override {
        setup.reset();
        MainWindowTest::TearDown();
    }

    // The window as LoadSetupForm opens it, but shown without its own event loop.
    ui::FrmSetup& Open() {
        setup = std::make_unique<ui::FrmSetup>(frm.get());
        setup->SelectTab(0);
        setup->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
        return *setup;
    }
    void ShowTab(int index) { Get<QTabWidget>("tabSetup")->setCurrentIndex(index); }
    QWidget* Page(int index) {
        return Get<QWidget>(QStringLiteral("tabSetup_%1").arg(index).toLatin1().constData());
    }

    template <class W> W* Get(const char* name) {
        W* w = setup->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* box) { return Get<QLineEdit>(box)->text(); }
    // Presses the button captioned `caption` on tab `page` (a Find button by its row's label).
    void Press(int page, const char* caption, const char* row = nullptr) {
        QAccessibleInterface* b = FindAccessible(Page(page), QAccessible::Button, QString::fromUtf8(caption),
                                                 row ? QString::fromUtf8(row) : QString());
        ASSERT_TRUE(PressAccessible(b)) << caption << (row ? row : "");
    }
    void Choose(const char* list, int index) { Get<QComboBox>(list)->setCurrentIndex(index); }

    // The configuration database read back into fresh records.
    static void Reload() {
        ResetRecords();
        OnStart2_GetGenSetup();
        OnStart3_GetSensorSetup();
    }

    TempProgramFolder folder;
    FakeTags tags; // tag names "IN<index>" and "OUT<index>"
    std::unique_ptr<ui::FrmSetup> setup;
};

} // namespace velmora::test
