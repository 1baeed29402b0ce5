/*
 * Turns the toolkit's font and colour values into Qt's and puts them on a widget. applyFont is
 * where the parts meet: it has font build a QFont, which gets its family from fontFamily, then
 * passes the colour through readableColour against the theme before writing it to the widget's
 * palette. The only state kept between calls is fontFamily's table of families already chosen.
 */
#include "toolkit/qt/qt_support.h"

#include "toolkit/shared.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <utility>

namespace rivure::qt {

namespace {

bool installed(const QStringList& families, const QString& name) {
    return families.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString fontFamily(const std::string& name, bool narrow) {
    static std::map<std::pair<std::string, bool>, QString> chosen;
    if (const auto found = chosen.find({name, narrow}); found != chosen.end())
        return found->second;
    const QStringList families = QFontDatabase::families();
    QString family = text(name);
    if (!installed(families, family)) {
        auto pick = [&](const std::vector<std::string>& standIns) {
            for (const std::string& standIn : standIns)
                if (installed(families, text(standIn))) {
                    family = text(standIn);
                    return true;
                }
            return false;
        };
        if (!narrow || !pick(narrowFontStandIns()))
            pick(fontStandIns());
    }
    chosen.emplace(std::pair{name, narrow}, family);
    return family;
}

QFont font(const TFont& font, bool narrow) {
    QFont result(fontFamily(font.Name, narrow));
    result.setStyleHint(QFont::SansSerif);
    const FontHeight height = fontHeightOf(font.Height);
    // Qt rejects a pixel size of 0 or less, hence the floor of 1.
    result.setPixelSize(std::max(1, height.pixels));
    // A cell height: the largest characters whose cell fits it.
    if (height.cell)
        for (int pixels = height.pixels;
             pixels > 1 && QFontMetrics(result).height() > height.pixels;)
            result.setPixelSize(--pixels);
    result.setWeight(QFont::Normal);
    result.setItalic(false);
    return result;
}

bool colour(TColor color, QColor& result) {
    if (color & 0x80000000u)
        return false;
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    result = QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>((color >> 16) & 0xFF));
    return true;
}

TColor toColor(const QColor& color) {
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
           static_cast<TColor>(color.blue()) << 16;
}

// The wanted colour where the theme's face is light; on a dark face the
// theme's text or a readable colour of the same hue (readableColour).
void applyFont(QWidget& widget, const TFont& font, bool narrow) {
    widget.setFont(qt::font(font, narrow));
    QColor color;
    if (!colour(font.Color, color))
        return;
    // Taken from the application, not the widget, whose own palette may hold colours set by an
    // earlier call.
    const QPalette theme = QApplication::palette(&widget);
    // Disabled controls keep the platform's greyed text.
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const auto& [role, face] : {std::pair{QPalette::WindowText, QPalette::Window},
                                         std::pair{QPalette::ButtonText, QPalette::Button},
                                         std::pair{QPalette::Text, QPalette::Base}}) {
            const TColor shown = readableColour(font.Color, toColor(theme.color(group, face)),
                                                toColor(theme.color(group, role)), false);
            QColor drawn;
            colour(shown, drawn);
            palette.setColor(group, role, drawn);
        }
    widget.setPalette(palette);
}

} // namespace rivure::qt
