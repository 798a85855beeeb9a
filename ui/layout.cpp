/*
 * Turns constant control and menu tables into Qt widgets and actions. BuildLayout walks the
 * control table in order and lets Make pick the widget class for each row. It applies the row's
 * geometry, font, visibility and accessible name, records the widget by objectName in a
 * BuiltLayout, and then links labels to the controls they name. BuildMenus does the same for menu
 * rows into a BuiltMenus and wires each item's trigger to one shared callback. Both builders find
 * a row's parent among what they have already built, so parents must come first, and both throw
 * VbError on a missing parent or a row they cannot make.
 */
#include "ui/layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>
#include <memory>

#include "runtime/errors.h"
#include "ui/panel3d.h"
#include "ui/twips.h"

namespace velmora::ui {

// Returns nullptr for an unknown name instead of throwing, so BuildLayout can turn a missing
// parent into its own message.
QWidget* BuiltLayout::Widget(const QString& name) const {
    return widgets_.value(name, nullptr);
}

// It never returns, so Get can return w right after the call without a second null check.
void BuiltLayout::Missing(const char* name) {
    throw VbError(kErrSubscript, std::string("Control not found: ") + name);
}

namespace {

// Returns nullptr for any row the builder must refuse, and BuildLayout throws on each. These are a
// Form row (BuildLayout never passes row 0 here), a Page whose parent is not a QTabWidget, and a
// Custom row that the factory declines or that has no factory.
QWidget* Make(const ControlSpec& c, QWidget* parent, const CustomFactory& custom) {
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.kind) {
    case ControlKind::Form:
        return nullptr;
    case ControlKind::Frame:
        return new QGroupBox(caption, parent);
    case ControlKind::Label:
        return new QLabel(caption, parent);
    case ControlKind::Button:
        return new QPushButton(caption, parent);
    case ControlKind::TextBox:
        return new QLineEdit(parent);
    // Read-only because TextArea rows show text the program writes, not input.
    case ControlKind::TextArea: {
        auto* t = new QPlainTextEdit(parent);
        t->setReadOnly(true);
        return t;
    }
    case ControlKind::List:
        return new QListWidget(parent);
    case ControlKind::Combo:
        return new QComboBox(parent);
    case ControlKind::Check:
        return new QCheckBox(caption, parent);
    case ControlKind::Panel: {
        auto* p = new Panel3D(parent);
        p->SetCaption(caption);
        return p;
    }
    case ControlKind::Tabs:
        return new QTabWidget(parent);
    // The page is made without a parent, and addTab reparents it into the tab widget, which then
    // owns and sizes it.
    case ControlKind::Page: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        if (!tabs) return nullptr;
        auto* page = new QWidget;
        tabs->addTab(page, caption);
        return page;
    }
    case ControlKind::Custom:
        return custom ? custom(c, parent) : nullptr;
    }
    return nullptr;
}

} // namespace

BuiltLayout BuildLayout(QWidget* surface, std::span<const ControlSpec> table, const CustomFactory& custom) {
    BuiltLayout built;
    if (table.empty()) return built;
    // Row 0 is the form: it maps to the given surface so that later rows can name it as their
    // parent.
    built.Insert(QString::fromLatin1(table[0].name), surface);
    for (size_t i = 1; i < table.size(); ++i) {
        const ControlSpec& c = table[i];
        // A null parent name means the form's client area. Any other name must already be built,
        // which is why a parent row has to come before its children.
        QWidget* parent = c.parent ? built.Widget(QString::fromLatin1(c.parent)) : surface;
        if (!parent) throw VbError(kErrSubscript, std::string("Parent not found: ") + c.parent);
        QWidget* w = Make(c, parent, custom);
        if (!w) throw VbError(kErrInvalidCall, std::string("Control not made: ") + c.name);
        w->setObjectName(QString::fromLatin1(c.name));
        // Pages are sized by their QTabWidget, so a rectangle set here would be overridden.
        if (c.kind != ControlKind::Page) w->setGeometry(TwipsRect(c.left, c.top, c.width, c.height));
        const QString caption = QString::fromUtf8(c.caption);
        // Screen readers (and black-box tests) find every control by its caption; controls
        // without text of their own carry the caption of the label beside them. Accelerator
        // marks are not part of the name.
        if (!caption.isEmpty()) w->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        // Once any font field is given, bold and italic both take the row's values. A row with
        // only pointSize 10 therefore comes out non-bold and non-italic even under a bold parent
        // font.
        if (c.font.pointSize > 0 || c.font.bold || c.font.italic) {
            QFont f = w->font();
            if (c.font.pointSize > 0) f.setPointSize(c.font.pointSize);
            f.setBold(c.font.bold);
            f.setItalic(c.font.italic);
            w->setFont(f);
        }
        // A control hidden explicitly stays hidden when the window is shown, until code shows it.
        if (c.flags & kHidden) w->setVisible(false);
        // Keyed by objectName, so a duplicate name replaces the earlier entry in the map.
        built.Insert(w->objectName(), w);
    }
    // A label names the control after it that has the same parent and caption: on Linux a
    // screen reader finds the label of a drop-down list (whose own name is its current
    // item) only through this link, and the label's accelerator moves the focus there.
    for (size_t i = 1; i < table.size(); ++i) {
        // Example: a label captioned "Port:" under fraA pairs with the first later non-label row
        // whose caption is also "Port:" and whose parent is fraA. The break stops after that one
        // match, and a later label with the same caption is never a target.
        const ControlSpec& label = table[i];
        if (label.kind != ControlKind::Label || !*label.caption) continue;
        for (size_t j = i + 1; j < table.size(); ++j) {
            const ControlSpec& c = table[j];
            // Parents count as equal when both are null (the form) or both name the same control
            // by string. Comparing the pointers alone would miss equal text held in different
            // literals.
            if (c.kind == ControlKind::Label || std::strcmp(c.caption, label.caption) != 0 ||
                (c.parent == nullptr) != (label.parent == nullptr) ||
                (c.parent && std::strcmp(c.parent, label.parent) != 0))
                continue;
            if (auto* l = qobject_cast<QLabel*>(built.Widget(QString::fromLatin1(label.name))))
                l->setBuddy(built.Widget(QString::fromLatin1(c.name)));
            break;
        }
    }
    return built;
}

// Classes are tested in this order, and QPushButton and QCheckBox both land in the QAbstractButton
// branch. A class outside the four throws before the accessible name is touched, so a failed call
// changes nothing.
void SetCaption(QWidget* control, const QString& caption, const QString& spoken) {
    if (!control) return;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(caption);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(caption);
    } else if (auto* panel = qobject_cast<Panel3D*>(control)) {
        panel->SetCaption(caption);
    } else {
        throw VbError(kErrInvalidCall, "No caption: " + control->objectName().toStdString());
    }
    // The copy is needed because remove changes the string in place; "&Save" is spoken as "Save".
    control->setAccessibleName(QString(spoken).remove(QLatin1Char('&')));
}

void SetCaption(QWidget* control, const QString& caption) {
    SetCaption(control, caption, caption);
}

// An empty table gives a default QSize, which Qt treats as invalid (-1 by -1).
QSize FormClientSize(std::span<const ControlSpec> table) {
    if (table.empty()) return {};
    return TwipsSize(table[0].width, table[0].height);
}

// Unlike Find, which returns nullptr, this treats an unknown name as an error.
QAction* BuiltMenus::Action(const char* name) const {
    QAction* a = Find(QString::fromLatin1(name));
    if (!a) throw VbError(kErrSubscript, std::string("Menu item not found: ") + name);
    return a;
}

// Walks the table rather than the map so that the flag bits come from the rows; a row whose action
// is not in the map is skipped.
void BuiltMenus::SetVisible(unsigned flag, bool visible) const {
    for (const MenuSpec& item : table_) {
        if (item.flags & flag) {
            if (QAction* a = Find(QString::fromLatin1(item.name))) a->setVisible(visible);
        }
    }
}

BuiltMenus BuildMenus(QMenuBar* bar, std::span<const MenuSpec> table, MenuTriggered triggered) {
    BuiltMenus built(table);
    bar->setNativeMenuBar(false);
    // One shared copy of the callback serves every item's connection. It lives as long as any of
    // those connections, after BuildMenus has returned and its parameter is gone.
    auto onTriggered = std::make_shared<const MenuTriggered>(std::move(triggered));
    for (const MenuSpec& item : table) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromUtf8(item.caption);
        QMenu* parent = nullptr;
        if (item.parent) {
            // Find returns the action recorded for the parent row, and only a Menu row's action
            // has a menu(). Naming an Item or Separator as the parent therefore throws here too.
            const QAction* p = built.Find(QString::fromLatin1(item.parent));
            parent = p ? p->menu() : nullptr;
            if (!parent) throw VbError(kErrSubscript, std::string("Menu not found: ") + item.parent);
        } else if (item.kind != MenuKind::Menu) {
            throw VbError(kErrInvalidCall, std::string("Menu item outside a menu: ") + item.name);
        }
        QAction* a = nullptr;
        switch (item.kind) {
        case MenuKind::Menu: {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            a = menu->menuAction();
            break;
        }
        case MenuKind::Item:
            a = parent->addAction(caption);
            a->setObjectName(name);
            break;
        case MenuKind::Separator:
            a = parent->addSeparator();
            a->setObjectName(name);
            break;
        }
        // PortableText reads the shortcut in the fixed English form ("Ctrl+S") whatever the user's
        // locale.
        if (item.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText));
        if (item.flags & kMenuCheckable) a->setCheckable(true);
        if (item.flags & kMenuDisabled) a->setEnabled(false);
        // Either flag starts the action hidden; SetVisible later shows rows by flag.
        if (item.flags & (kMenuHidden | kMenuRevealed)) a->setVisible(false);
        // Only items get the trigger connection, so a menu's own action and separators never call
        // back. The action is also the connection's context, so the connection ends when the
        // action is destroyed.
        if (item.kind == MenuKind::Item) {
            QObject::connect(a, &QAction::triggered, a,
                             [onTriggered, &item](bool checked) { (*onTriggered)(item, checked); });
        }
        built.Insert(name, a);
    }
    return built;
}

} // namespace velmora::ui
