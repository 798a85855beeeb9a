// The menu tables of the main and the report window, as a screen reader meets them: every
// row one item under its own name, reached from the window with its caption, and the
// items both windows have leading to the same hooks.
#include <QAccessible>
#include <QMenu>
#include <map>
#include <set>
#include <string>

#include "tests/ui/access/access_fixture.h"
#include "ui/main/frm_main_layout.h"
#include "ui/report/frm_report_layout.h"

namespace velmora::test {
namespace {

// The menu items under `a`, by the QAction they stand for (a menu by its own action).
void MenuItemsUnder(QAccessibleInterface* a, std::map<QAction*, QAccessibleInterface*>& items, int depth = 0) {
    // The null check skips children that yield no interface, and the depth cap of 16 ends the walk
    // on a tree that is very deep or loops back on itself.
    if (!a || depth > 16) return;
    // A menu is stored under its menuAction, which is why MenuFaults looks menus up by
    // menuAction(). Because emplace keeps the first interface met for an action, a later duplicate
    // in the walk is ignored.
    if (auto* action = qobject_cast<QAction*>(a->object())) items.emplace(action, a);
    for (int i = 0; i < a->childCount(); ++i)
        MenuItemsUnder(a->child(i), items, depth + 1);
}

// What is wrong with `window`'s menus against `table`, one line per fault.
std::vector<std::string> MenuFaults(QWidget* window, std::span<const ui::MenuSpec> table) {
    std::vector<std::string> faults;
    std::map<QAction*, QAccessibleInterface*> reached;
    // The whole tree is walked once, up front, so each row's accessibility check is only a lookup
    // in `reached`.
    MenuItemsUnder(QAccessible::queryAccessibleInterface(window), reached);
    std::set<std::string> names;
    for (const ui::MenuSpec& row : table) {
        const std::string name = row.name;
        // A duplicated name is reported, but that row is still checked like any other.
        if (!names.insert(name).second) faults.push_back("name twice: " + name);
        QAction* action = nullptr;
        if (row.kind == ui::MenuKind::Menu) {
            const auto menus = window->findChildren<QMenu*>(QString::fromLatin1(row.name));
            // With zero matches or several, no single action can be checked, so the row's other
            // checks are skipped.
            if (menus.size() != 1) {
                faults.push_back("not one menu: " + name);
                continue;
            }
            action = menus[0]->menuAction();
        } else {
            const auto actions = window->findChildren<QAction*>(QString::fromLatin1(row.name));
            if (actions.size() != 1) {
                faults.push_back("not one item: " + name);
                continue;
            }
            action = actions[0];
        }
        // The action text is compared with the caption including its '&' mnemonic marker. The
        // accessible name (below) is compared without it: a caption "&Help" must give the text
        // "&Help" and the name "Help".
        if (action->text() != QString::fromUtf8(row.caption)) faults.push_back("caption: " + name);
        // A row with no parent, such as a top-level menu, skips the membership check.
        if (row.parent) {
            auto* parent = window->findChild<QMenu*>(QString::fromLatin1(row.parent));
            if (!parent || !parent->actions().contains(action)) faults.push_back("not in its menu: " + name);
        }
        const auto it = reached.find(action);
        // Without an interface there is nothing to check for role or name, so the row ends here.
        if (it == reached.end()) {
            faults.push_back("not reached through the accessibility interface: " + name);
            continue;
        }
        QAccessibleInterface* a = it->second;
        // Only separators expect the Separator role; menus and plain items both expect MenuItem.
        const QAccessible::Role role =
            row.kind == ui::MenuKind::Separator ? QAccessible::Separator : QAccessible::MenuItem;
        if (a->role() != role) faults.push_back("role: " + name);
        if (a->text(QAccessible::Name) != QString::fromUtf8(row.caption).remove(QLatin1Char('&')))
            faults.push_back("accessible name: " + name);
    }
    // An empty list means the window matches its table. The tests compare against an empty vector,
    // so a failure prints every fault at once.
    return faults;
}

class MenuTableTest : public AccessTest {};

TEST_F(MenuTableTest, EveryRowIsOneItemReachedUnderItsCaption) {
    // Loaded() is null when the report window failed to open, and the assertion stops the test
    // there.
    report.Open(clock.Now(), 1);
    ASSERT_NE(report.Loaded(), nullptr);
    EXPECT_EQ(MenuFaults(frm.get(), ui::kFrmMainMenus), std::vector<std::string>{});
    EXPECT_EQ(MenuFaults(report.Loaded(), ui::kFrmReportMenus), std::vector<std::string>{});
}

// Pressed through the accessibility interface, each shared item calls its own hook once
// and no other; the report window's Help items are the main window's.
TEST_F(MenuTableTest, TheSharedItemsOfBothWindowsCallTheirHooks) {
    std::map<std::string, int> called;
    // count("x") returns a hook that adds one to called["x"]. It captures `called` by reference
    // and the literal's pointer, both of which outlive the loop below.
    const auto count = [&](const char* hook) { return [&called, hook] { ++called[hook]; }; };
    frm->Hooks().passwordEntry = count("main password");
    frm->Hooks().passwordSetup = count("main password setup");
    frm->Hooks().loadSetupForm = count("main setup");
    frm->Hooks().alarmHistory = count("main alarm history");
    frm->Hooks().help = count("help");
    frm->Hooks().upgradeInformation = count("upgrade information");
    frm->Hooks().about = count("about");
    report.Hooks().passwordEntry = count("report password");
    report.Hooks().passwordSetup = count("report password setup");
    report.Hooks().loadSetupForm = count("report setup");
    report.Hooks().alarmHistory = count("report alarm history");
    // The report's Help items reach the main window's hooks through this pointer, so pressing the
    // report's mnuHelpHelp counts as "help".
    report.Hooks().helpMenu = &frm->Hooks();
    CurrentPasswordLevel = 3; // passwords may be set up
    report.Open(clock.Now(), 1);
    ASSERT_NE(report.Loaded(), nullptr);

    // Each case names a window, the object name of an item in it, and the key its hook adds to
    // `called`.
    const struct {
        QWidget* window;
        const char* item;
        const char* hook;
    } cases[] = {
        {frm.get(), "mnuOptionsPasswordsPassword", "main password"},
        {frm.get(), "mnuOptionsPasswordsSetup", "main password setup"},
        {frm.get(), "mnuOptionsSetup", "main setup"},
        {frm.get(), "mnuOptionsAlarmHistory", "main alarm history"},
        {frm.get(), "mnuHelpHelp", "help"},
        {frm.get(), "mnuHelpAbout", "about"},
        {report.Loaded(), "mnuOptionsPassPasswords", "report password"},
        {report.Loaded(), "mnuOptionsPassSetup", "report password setup"},
        {report.Loaded(), "mnuoptionsSetup", "report setup"},
        {report.Loaded(), "mnuOptionsAlarmHistory", "report alarm history"},
        {report.Loaded(), "mnuHelpHelp", "help"},
        {report.Loaded(), "mnuHelpUpgrade", "upgrade information"},
        {report.Loaded(), "mnuHelpAbout", "about"},
    };
    for (const auto& c : cases) {
        // Clearing `called` first lets the check below require exactly one call to this case's
        // hook and none to any other.
        called.clear();
        std::map<QAction*, QAccessibleInterface*> reached;
        MenuItemsUnder(QAccessible::queryAccessibleInterface(c.window), reached);
        auto* action = c.window->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        // The item has to be found through the accessibility walk, not only by its object name.
        ASSERT_EQ(reached.count(action), 1u) << c.item;
        QAccessibleActionInterface* press = reached[action]->actionInterface();
        ASSERT_NE(press, nullptr) << c.item;
        // The press goes through the accessible action interface, as a screen reader would make
        // it.
        press->doAction(QAccessibleActionInterface::pressAction());
        // For mnuHelpAbout the map must be exactly {"about": 1}. A second call or a stray hook
        // makes it differ.
        EXPECT_EQ(called, (std::map<std::string, int>{{c.hook, 1}})) << c.item;
    }
    // Nothing was reported while the items were pressed.
    EXPECT_TRUE(reporter.texts.empty());
}

} // namespace
} // namespace velmora::test
