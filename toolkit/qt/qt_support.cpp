#include "toolkit/qt/qt_support.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <utility>

namespace rivure::qt {

namespace {

// Sans-serif faces whose advances match the design font's at the same pixel
// height: FreeSans almost exactly, Liberation Sans 1 to 4 % wider.
constexpr const char* StandIns[] = {"FreeSans", "Liberation Sans", "Arial"};
// For running text: the stand-ins above are up to 10 % wider than the design
// font over a long line, so that text laid out for its width would wrap.
// These keep the character height and take about 15 % less width.
constexpr const char* NarrowStandIns[] = {"Liberation Sans Narrow", "Nimbus Sans Narrow",
                                          "Arial Narrow"};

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
        auto pick = [&](const auto& standIns) {
            for (const char* standIn : standIns)
                if (installed(families, QString::fromLatin1(standIn))) {
                    family = QString::fromLatin1(standIn);
                    return true;
                }
            return false;
        };
        if (!narrow || !pick(NarrowStandIns))
            pick(StandIns);
    }
    chosen.emplace(std::pair{name, narrow}, family);
    return family;
}

QFont font(const TFont& font, bool narrow) {
    QFont result(fontFamily(font.Name, narrow));
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(std::max(1, std::abs(font.Height)));
    result.setWeight(QFont::Normal);
    result.setItalic(false);
    return result;
}

bool colour(TColor color, QColor& result) {
    if (color & 0x80000000u)
        return false;
    result = QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>((color >> 16) & 0xFF));
    return true;
}

void applyFont(QWidget& widget, const TFont& font, bool narrow) {
    widget.setFont(qt::font(font, narrow));
    QColor color;
    if (!colour(font.Color, color))
        return;
    // Disabled controls keep the platform's greyed text.
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, color);
    widget.setPalette(palette);
}

} // namespace rivure::qt
