// The program's built-in pictures, drawn from the SVG sources in assets/ (compiled into
// the program as resources). Start-up replaces them with velmoraii.jpg and VelmoraII.ico
// from the program folder when those are there.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmora::ui {

// The logo for a logo panel, drawn at `size` (the panels are three times as wide as high).
QPixmap BuiltInLogo(QSize size = QSize(600, 200));

// The window icon, drawn at the sizes a desktop asks for.
QIcon BuiltInIcon();

} // namespace velmora::ui
