/*
 * Renders the built-in SVG resources into pixmaps: the logo at one requested size, and the icon at
 * seven square sizes from 16 to 256 pixels.
 */
#include "ui/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace velmora::ui {

namespace {

QPixmap Draw(const QString& resource, QSize size) {
    QSvgRenderer svg(resource);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    // A resource that cannot be parsed gives a null pixmap.
    if (!svg.isValid()) return {};
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}

} // namespace

QPixmap BuiltInLogo(QSize size) {
    return Draw(QStringLiteral(":/pictures/velmoraii_logo.svg"), size);
}

QIcon BuiltInIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Draw(QStringLiteral(":/pictures/velmoraii_icon.svg"), QSize(side, side)));
    return icon;
}

} // namespace velmora::ui
