#include "ui/panel3d.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include "ui/wincolour.h"

namespace velmora::ui {

Panel3D::Panel3D(QWidget* parent) : QWidget(parent) {}

void Panel3D::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void Panel3D::SetBackColor(int32_t colour) {
    if (hasBackColor_ && colour == backColor_) return;
    hasBackColor_ = true;
    backColor_ = colour;
    update();
}

void Panel3D::ClearBackColor() {
    hasBackColor_ = false;
    update();
}

void Panel3D::SetForeColor(int32_t colour) {
    if (colour == foreColor_) return;
    foreColor_ = colour;
    update();
}

void Panel3D::SetBevelOuter(int16_t bevel) {
    if (bevel == bevel_) return;
    bevel_ = bevel;
    update();
}

void Panel3D::SetBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

QSize Panel3D::sizeHint() const {
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(caption_) + 8, fm.height() + 6);
}

void Panel3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), hasBackColor_ ? FromWinColour(backColor_) : pal.color(QPalette::Button));
    if (bevel_ == Inset || bevel_ == Raised) {
        // Two pixels, so the pressed-in (selected) shift panel reads at a glance.
        qDrawShadePanel(&p, rect(), pal, bevel_ == Inset, 2);
    }
    if (!caption_.isEmpty()) {
        p.setPen(FromWinColour(foreColor_));
        p.setFont(font());
        p.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }
}

void Panel3D::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Panel3D::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

} // namespace velmora::ui
