#pragma once

// Inside the toolkit only: conversions between our types and Qt's.

#include "toolkit/forms.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QMarginsF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

namespace rivure {

// The widget that shows a control, owned by its form's widget.
struct TControl::Peer {
    QWidget* widget;
    // Shows running text: a missing font is stood in for by a narrow face.
    bool runningText = false;
};

struct TForm::Peer {
    std::unique_ptr<QWidget> widget;
    // Placed: the outer rectangle is chosen. Settled: the client has been
    // fitted into a frame the window manager gave.
    bool placed = false;
    bool settled = false;
    // Corrected: once mapped, the window was found elsewhere than asked
    // (some window managers ignore the first request) and asked again.
    bool corrected = false;
    QMarginsF frame;
    QRect client;
    QElapsedTimer sinceSettled;
};

// The Qt application, when this application object started it.
struct TApplication::Peer {
    std::unique_ptr<QApplication> owned;
};

} // namespace rivure

namespace rivure::qt {

inline QWidget* widgetOf(const TControl& control) {
    return control.peer().widget;
}
inline QWidget* widgetOf(const TForm& form) {
    return form.peer().widget.get();
}
// The control's widget as the class it was made of.
template <class W> W* as(const TControl& control) {
    return static_cast<W*>(widgetOf(control));
}
inline std::unique_ptr<TControl::Peer> makePeer(QWidget* widget) {
    return std::make_unique<TControl::Peer>(TControl::Peer{widget});
}

inline QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string text(const QString& string) {
    return string.toUtf8().toStdString();
}

// The family a font name is shown in: the name itself when it is installed,
// otherwise a sans-serif face of the same proportions, or for running text
// (narrow) one that keeps the character height in less width.
QString fontFamily(const std::string& name, bool narrow = false);
QFont font(const TFont& font, bool narrow = false);
// Nothing for a system colour: the widget keeps the platform's.
bool colour(TColor color, QColor& result);
void applyFont(QWidget& widget, const TFont& font, bool narrow = false);

} // namespace rivure::qt
