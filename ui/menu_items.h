// Menu items carry their design names as objectName, separators included, so tests and
// screen readers find them by name.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace velmora::ui {

inline QAction* NewAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

inline QAction* NewSeparator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace velmora::ui
