#pragma once

// Inside the Qt backend only: the frame a window manager gives a top-level
// window, and the window's place once it is mapped. On X11 both are read and
// asked for through the X connection, past Qt; elsewhere Qt's own are taken.

#include <QMarginsF>
#include <QRect>
#include <QWidget>

#include <optional>

namespace rivure::qt {

// The frame around a top-level window, once the window manager has told it;
// nothing before. Before the window is first mapped (ask), the window manager
// is asked for the frame it will give.
std::optional<QMarginsF> frameExtents(QWidget& window, bool ask = false);

// Once the window is mapped: where it is not at client (some window managers
// ignore the first request), it is asked once more, and corrected is set.
void correctOnceMapped(QWidget& window, const QRect& client, bool& corrected);

} // namespace rivure::qt
