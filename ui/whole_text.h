// Controls whose text the program sets and which may be narrower than that text (a host
// tag's number and name, an alarm, a trend reading): the whole text is there on hover and
// for screen readers, whatever part the control can show.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace velmora::ui {

// The whole text as tooltip and accessible description.
void SetWholeText(QWidget* control, const QString& text);

// A box filled by the program: from now on every new text shows from its start (the
// number first), not scrolled to its end, and is the box's tooltip and description. While
// the user edits the box the cursor is left where it is.
void ShowWholeText(QLineEdit* box);

} // namespace velmora::ui
