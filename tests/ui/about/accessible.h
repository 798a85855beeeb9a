// Finding a window's controls the way a screen reader does: through Qt's accessibility
// tree, by role and name, never by objectName.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace velmora::test {

inline QAccessibleInterface* FindAccessible(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
    if (!root) return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = FindAccessible(root->child(i), role, name)) return found;
    return nullptr;
}

inline QAccessibleInterface* FindAccessible(QWidget* window, QAccessible::Role role, const QString& name) {
    return FindAccessible(QAccessible::queryAccessibleInterface(window), role, name);
}

// Presses a button as assistive technology does.
inline bool PressAccessible(QWidget* window, const QString& caption) {
    QAccessibleInterface* button = FindAccessible(window, QAccessible::Button, caption);
    if (!button || !button->actionInterface()) return false;
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace velmora::test
