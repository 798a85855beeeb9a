// What the two password windows share: a fixed-size modal dialog with no title-bar
// buttons, kept out of the task bar by its owner, whose client area is built from a
// layout table.
#pragma once

#include <QDialog>
#include <span>

#include "ui/layout.h"

class QMenuBar;

namespace velmora::ui {

// Builds `table` onto a new client surface of `dialog` (below `menu` when given) and fixes
// the window's size to it. Returns the surface's controls.
BuiltLayout SetUpAccessDialog(QDialog& dialog, std::span<const ControlSpec> table, QMenuBar* menu = nullptr);

// Centres the window across the screen and puts it at 1/`divisor` of the free height from
// the top (2 centres it).
void PlaceOnScreen(QWidget& window, int divisor);

} // namespace velmora::ui
