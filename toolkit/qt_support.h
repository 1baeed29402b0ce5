#pragma once

// Inside the toolkit only: conversions between our types and Qt's.

#include "toolkit/forms.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

namespace rivure::qt {

inline QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string text(const QString& string) {
    return string.toUtf8().toStdString();
}

// The family a font name is shown in: the name itself when it is installed,
// otherwise a sans-serif face of the same proportions.
QString fontFamily(const std::string& name);
QFont font(const TFont& font);
// Nothing for a system colour: the widget keeps the platform's.
bool colour(TColor color, QColor& result);
void applyFont(QWidget& widget, const TFont& font);

} // namespace rivure::qt
