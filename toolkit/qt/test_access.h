#pragma once

// For tests of the Qt backend only: the widgets behind the toolkit's objects,
// to drive them as a user does and to read what they show.

#include "toolkit/controls.h"
#include "toolkit/forms.h"

class QWidget;

namespace rivure::qt {

QWidget* widget(const TControl& control);
QWidget* widget(const TForm& form);
inline QWidget* widget(const TControl* control) {
    return widget(*control);
}
inline QWidget* widget(const TForm* form) {
    return widget(*form);
}

// The item's radio button; null outside the items.
QWidget* radioButton(const TRadioGroup& group, int index);
inline QWidget* radioButton(const TRadioGroup* group, int index) {
    return radioButton(*group, index);
}

} // namespace rivure::qt
