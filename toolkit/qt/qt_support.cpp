#include "toolkit/qt/qt_support.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace rivure::qt {

namespace {

// Sans-serif faces whose advances match the design font's at the same pixel
// height: FreeSans almost exactly, Liberation Sans 1 to 4 % wider.
constexpr const char* StandIns[] = {"FreeSans", "Liberation Sans", "Arial"};

bool installed(const QStringList& families, const QString& name) {
    return families.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString fontFamily(const std::string& name) {
    static std::map<std::string, QString> chosen;
    if (const auto found = chosen.find(name); found != chosen.end())
        return found->second;
    const QStringList families = QFontDatabase::families();
    QString family = text(name);
    if (!installed(families, family)) {
        for (const char* standIn : StandIns) {
            if (installed(families, QString::fromLatin1(standIn))) {
                family = QString::fromLatin1(standIn);
                break;
            }
        }
    }
    chosen.emplace(name, family);
    return family;
}

QFont font(const TFont& font) {
    QFont result(fontFamily(font.Name));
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

void applyFont(QWidget& widget, const TFont& font) {
    widget.setFont(qt::font(font));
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
