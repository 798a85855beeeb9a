#include "ui/whole_text.h"

#include <QLineEdit>

namespace velmora::ui {

void SetWholeText(QWidget* control, const QString& text) {
    control->setToolTip(text);
    control->setAccessibleDescription(text);
}

void ShowWholeText(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) { SetWholeText(box, text); });
    // Setting a box's text puts its cursor at the end, and the box scrolls there, even when
    // the text stays the same (no textChanged then): follow the cursor itself.
    QObject::connect(box, &QLineEdit::cursorPositionChanged, box, [box](int, int now) {
        if (now != 0 && !box->hasFocus()) box->setCursorPosition(0);
    });
    SetWholeText(box, box->text());
    if (!box->hasFocus()) box->setCursorPosition(0);
}

} // namespace velmora::ui
