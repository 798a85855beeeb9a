/*
 * Paints the panel and presents it to assistive tools. paintEvent fills the panel with the back
 * colour or the palette's button colour, adds a two-pixel bevel for Inset or Raised, then draws
 * the caption centred. The setters skip values that have not changed and schedule a repaint. A
 * click counts only when the left button is pressed and released inside the panel. The first panel
 * built installs, once, a factory that gives every Panel3D an accessible interface. That
 * interface's role, checked state and press action follow whether clicked() has a listener and
 * whether the bevel is Inset.
 */
#include "ui/panel3d.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include "ui/wincolour.h"

namespace velmora::ui {

namespace {

class Panel3DAccessible final : public QAccessibleWidget {
  public:
    // The role passed here is only the starting value; role() works it out again on each query,
    // since a listener may connect after construction.
    explicit Panel3DAccessible(Panel3D* panel)
        : QAccessibleWidget(panel, panel->IsClickable() ? QAccessible::Button : QAccessible::StaticText) {}

    Panel3D* Panel() const { return static_cast<Panel3D*>(widget()); }

    QAccessible::Role role() const override {
        return Panel()->IsClickable() ? QAccessible::Button : QAccessible::StaticText;
    }

    // With no accessible name set, the caption is used, e.g. an unnamed shift panel captioned
    // "Shift 1" is read as "Shift 1".
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = Panel()->accessibleName();
            return name.isEmpty() ? Panel()->Caption() : name;
        }
        return QAccessibleWidget::text(t);
    }

    // checked and pressed both mirror the Inset bevel, so the panel drawn pressed in is reported
    // as the selected one.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Panel()->IsClickable()) {
            const bool selected = Panel()->BevelOuter() == Panel3D::Inset;
            s.checkable = true;
            s.checked = selected;
            s.pressed = selected;
        }
        return s;
    }

    QStringList actionNames() const override {
        if (!Panel()->IsClickable()) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // The press action emits clicked() just as a mouse click does; a panel that is not clickable
    // falls back to the base actions.
    void doAction(const QString& name) override {
        if (name == pressAction() && Panel()->IsClickable()) {
            Panel()->Click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Returns null for every other object, so Qt builds its usual interface for them.
QAccessibleInterface* PanelFactory(const QString&, QObject* object) {
    if (auto* panel = qobject_cast<Panel3D*>(object)) return new Panel3DAccessible(panel);
    return nullptr;
}

} // namespace

Panel3D::Panel3D(QWidget* parent) : QWidget(parent) {
    // A function-local static, so the factory is installed exactly once per process however many
    // panels are built.
    static const bool installed = [] {
        QAccessible::installFactory(&PanelFactory);
        return true;
    }();
    (void)installed;
}

// The signal's QMetaMethod is looked up once, but the connection is checked on every call, so the
// answer follows later connects and disconnects.
bool Panel3D::IsClickable() const {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Panel3D::clicked);
    return isSignalConnected(signal);
}

void Panel3D::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
    // The name-change event is sent only while an assistive client is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Panel3D::SetBackColor(int32_t colour) {
    // Checking hasBackColor_ as well makes the first call take effect even when the colour equals
    // the stored default of 0.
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
    // Flags checked and pressed as changed, the two states that state() derives from the bevel.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        changed.pressed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Changes the widget's own font, which both sizeHint and paintEvent read.
void Panel3D::SetBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

// The caption's width plus 8 pixels by the font height plus 6, leaving room for the bevel and the
// text inset.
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
        // Inset 2 pixels at the sides and 1 pixel at top and bottom, on a single line, so a long
        // caption is clipped, not wrapped.
        p.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }
}

// Every press records whether it was the left button, so a right press clears the flag and a later
// left release does not click.
void Panel3D::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Panel3D::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the panel cancels the click.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

} // namespace velmora::ui
