/*
 * Sets up the frame that the password windows share: a fixed-size modal dialog whose client
 * surface is built from a layout table under an optional menu bar, plus placement of a window on
 * its owner's screen.
 */
#include "ui/access/access_dialog.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora::ui {

BuiltLayout SetUpAccessDialog(QDialog& dialog, std::span<const ControlSpec> table, QMenuBar* menu) {
    dialog.setObjectName(QString::fromLatin1(table[0].name));
    // A title bar without buttons; a dialog with an owner stays out of the task bar.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowModality(Qt::ApplicationModal);

    auto* surface = new QWidget(&dialog);
    surface->setObjectName(QString::fromLatin1(table[0].name) + QStringLiteral("Surface"));
    surface->setFixedSize(FormClientSize(table));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (menu) layout->setMenuBar(menu);
    layout->addWidget(surface);
    // With SetFixedSize, the layout sizes the dialog to the menu bar plus the surface and stops
    // the user from resizing it; adjustSize applies this before the window is first shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    BuiltLayout built = BuildLayout(surface, table);
    dialog.adjustSize();
    return built;
}

void PlaceOnScreen(QWidget& window, int divisor) {
    const QWidget* owner = window.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen || divisor < 1) return;
    const QRect area = screen->geometry();
    // Before the window is shown, its frame geometry can be smaller than the client size, so the
    // larger of the two is used.
    const QSize size = window.frameGeometry().size().expandedTo(window.size());
    window.move(area.left() + (area.width() - size.width()) / 2,
                area.top() + (area.height() - size.height()) / divisor);
}

} // namespace velmora::ui
