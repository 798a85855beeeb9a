// Window layouts as data. Each window describes its controls once, as a table of
// {objectName, kind, parent, twips rectangle, caption, font}, in ui/<group>/<form>_layout.h;
// BuildLayout makes the widgets from it, and one test walks every table (names unique,
// every control inside its parent, no unintended overlap), so no window needs a pixel
// test of its own.
//
// Rectangles are in twips relative to the parent's client area, as the windows were drawn;
// the first row of a table is the form itself (kind Form, no parent) and gives the size
// of its client area. A control's parent must come before it in the table.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <span>

class QAction;
class QMenuBar;

namespace velmora::ui {

enum class ControlKind {
    Form,     // the window's client area (first row only); not created by the builder
    Frame,    // QGroupBox, caption as its title
    Label,    // QLabel
    Button,   // QPushButton
    TextBox,  // QLineEdit; the caption is its accessible name (the label beside it)
    TextArea, // QPlainTextEdit (multi-line, read-only lists of text)
    List,     // QListWidget; the caption is its accessible name
    Combo,    // QComboBox (drop-down list); the caption is its accessible name
    Check,    // QCheckBox
    Panel,    // Panel3D: bevelled panel with a centred caption, clickable
    Tabs,     // QTabWidget
    Page,     // a page of the Tabs control that is its parent; caption = tab text; rectangle unused
    Custom,   // made by the window's own factory (grids, calendars, ...)
};

struct FontSpec {
    int pointSize = 0; // 0: the window's font
    bool bold = false;
    bool italic = false;
};

// Flags of a control.
inline constexpr unsigned kMayOverlap = 1; // shares its place with a sibling on purpose
inline constexpr unsigned kHidden = 2;     // built hidden (shown by the window's code)

struct ControlSpec {
    const char* name; // objectName; control arrays "name_i"
    ControlKind kind;
    const char* parent; // objectName of the parent; nullptr: the form's client area
    int left, top, width, height;
    const char* caption = ""; // text, title, or accessible name for controls without text
    FontSpec font{};
    unsigned flags = 0;
};

// Makes a Custom control under `parent`; return nullptr when `control` is not yours.
using CustomFactory = std::function<QWidget*(const ControlSpec& control, QWidget* parent)>;

// The widgets of one built table, by objectName.
class BuiltLayout {
  public:
    QWidget* Widget(const QString& name) const;
    // The control as its class; a missing name or another class is a programming error
    // caught by the layout test, reported here as error 9.
    template <class W> W* Get(const char* name) const {
        W* w = qobject_cast<W*>(Widget(QString::fromLatin1(name)));
        if (!w) Missing(name);
        return w;
    }
    void Insert(const QString& name, QWidget* widget) { widgets_.insert(name, widget); }

  private:
    [[noreturn]] static void Missing(const char* name);
    QHash<QString, QWidget*> widgets_;
};

// Builds every row after the first onto `surface` (the form's client area), in table
// order, with geometry, caption, font, objectName and accessible name set.
BuiltLayout BuildLayout(QWidget* surface, std::span<const ControlSpec> table,
                        const CustomFactory& custom = {});

// Every caption the program changes while it runs goes through here: the control shows
// `caption` (QLabel, QAbstractButton, QGroupBox, Panel3D) and its accessible name becomes
// the caption without its accelerator mark. BuildLayout names a control by its design
// caption, and a name once set is what a screen reader reads, so a caption changed any
// other way would still be heard as the design text. `spoken`, when given, is the name
// instead (a caption shortened to fit). A control whose name is not its text (a value
// shown under a fixed name) keeps setText.
void SetCaption(QWidget* control, const QString& caption);
void SetCaption(QWidget* control, const QString& caption, const QString& spoken);

// The form row's client size in pixels.
QSize FormClientSize(std::span<const ControlSpec> table);

// Menus as data. A window with a menu bar describes it once, beside its layout table, as
// rows of {objectName, kind, parent menu, caption, shortcut, command, procedure name,
// flags}; BuildMenus makes the menus from it in table order. Items are found by their
// objectName (BuiltMenus::Action), never through a member per item.
enum class MenuKind {
    Menu,      // a menu: on the menu bar (no parent) or a submenu
    Item,      // an item of its parent menu
    Separator, // a line in its parent menu; named like the items
};

// What choosing an item does. The commands the main and the report window share are run
// by BuildWindowMenus (menu_items.h); Own items by the window's own handler.
enum class MenuCommand {
    None, // menus and separators
    Own,
    PasswordEntry,
    PasswordSetup, // after the level-3 check
    SetupForm,
    AlarmHistory,
    Help,
    TechnicalSupport,
    UpgradeInformation,
    About,
};

// Flags of a menu row.
inline constexpr unsigned kMenuHidden = 1;
inline constexpr unsigned kMenuDisabled = 2;
inline constexpr unsigned kMenuCheckable = 4;
// Shown while the password level lets the user set passwords (PasswordSetupMenuVisible).
inline constexpr unsigned kMenuPasswordSetup = 8;
// Built hidden; the level-3 password typed at level 3 reveals it.
inline constexpr unsigned kMenuRevealed = 16;

struct MenuSpec {
    const char* name; // objectName (of the QMenu for a menu)
    MenuKind kind;
    const char* parent;       // objectName of its menu; nullptr: the menu bar (menus only)
    const char* caption = ""; // with its accelerator mark
    const char* shortcut = nullptr; // portable key text: "Ctrl+S", "F1"
    MenuCommand command = MenuCommand::None;
    // A failure of the item is reported under this name; nullptr: the handler reports its own.
    const char* procedure = nullptr;
    unsigned flags = 0;
};

// The items of one built menu table, by objectName.
class BuiltMenus {
  public:
    BuiltMenus() = default;
    explicit BuiltMenus(std::span<const MenuSpec> table) : table_(table) {}
    // The item, or a menu's own action; a missing name is error 9.
    QAction* Action(const char* name) const;
    // Shows or hides every item whose row carries `flag`.
    void SetVisible(unsigned flag, bool visible) const;
    void Insert(const QString& name, QAction* action) { actions_.insert(name, action); }
    QAction* Find(const QString& name) const { return actions_.value(name, nullptr); }

  private:
    std::span<const MenuSpec> table_;
    QHash<QString, QAction*> actions_;
};

// Called when an item is chosen; `checked` is a checkable item's new state.
using MenuTriggered = std::function<void(const MenuSpec& item, bool checked)>;

// Builds `table` into `bar` (not the desktop's global menu bar: it would change the
// window's fixed layout). The table's rows must outlive the menus: tables are constants.
BuiltMenus BuildMenus(QMenuBar* bar, std::span<const MenuSpec> table, MenuTriggered triggered);

} // namespace velmora::ui
