#pragma once

// For tests of the Qt backend only: the widgets behind the toolkit's objects,
// to drive them as a user does and to read what they show.

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#include <QMargins>
#include <QMarginsF>
#include <QRect>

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

// Where a form stands, in logical pixels: its outer rectangle, frame and
// all, and the client inside it.
struct FormPlacement {
    QRect outer;
    QRect client;
};

// The placement of a form defined as the outer rectangle defined (centred on
// area when centred, else where defined), in a frame of the given width: the
// client keeps at least the design's client area (the outer size less a 4-pixel
// border and a 19-pixel caption), so a thicker frame makes the outer rectangle
// larger; the outer rectangle is then moved the least that keeps it wholly on
// area (at area's top left when it is larger).
FormPlacement placeForm(const QRect& defined, bool centred, const QRect& area,
                        const QMarginsF& frame);

} // namespace rivure::qt
