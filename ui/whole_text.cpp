#include "ui/whole_text.h"

#include <QLineEdit>

namespace velmora::ui {

void SetWholeText(QWidget* control, const QString& text) {
    control->setToolTip(text);
    control->setAccessibleDescription(text);
}

void ShowWholeText(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        SetWholeText(box, text);
        if (!box->hasFocus()) box->setCursorPosition(0);
    });
    SetWholeText(box, box->text());
    if (!box->hasFocus()) box->setCursorPosition(0);
}

} // namespace velmora::ui
