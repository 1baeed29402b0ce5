// The floor of the editor's start-up with its own window: a plain Qt Widgets
// program that builds the same controls in the same places with the same
// fonts and texts, and no game: two groups of 12 and 14 radio buttons, two
// empty list boxes, six labels, six buttons, and the help window with its
// memo of 56 lines, hidden.

#include "model/countries.h"
#include "ui/help_text.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <string_view>

namespace {

// Pixels rather than points keep the text the same size whatever resolution the screen reports.
QFont face(const char* family, int pixels) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    return font;
}

// The length comes from the view, whose text need not end in a null byte.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The window owns the label and deletes it. adjustSize() fits it to its text in the font then in
// force, so main sets the application font before the first call.
QLabel* label(QWidget& window, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(text), &window);
    label->move(left, top);
    label->adjustSize();
    return label;
}

void button(QWidget& window, const char* text, int left, int top, int width, bool enabled = true) {
    auto* button = new QPushButton(QString::fromLatin1(text), &window);
    button->setGeometry(left, top, width, 25);
    button->setEnabled(enabled);
}

// Fills three columns from top to bottom. The row count is rounded up: 12 items give 4 rows of 87
// / 4 = 21 pixels, 14 give 5 rows of 17. Radio buttons with the same parent exclude each other, so
// a frame for each group keeps the two choices independent.
template <std::size_t N>
void group(QWidget& window, const char* title, const std::array<std::string_view, N>& items,
           int checked, int left) {
    auto* frame = new QGroupBox(QString::fromLatin1(title), &window);
    frame->setFont(face("FreeSans", 13));
    frame->setGeometry(left, 8, 305, 105);
    const int perColumn = (static_cast<int>(N) + 2) / 3;
    const int height = (105 - 18) / perColumn;
    for (std::size_t i = 0; i < N; ++i) {
        auto* radio = new QRadioButton(latin1(items[i]), frame);
        // Positions count from the frame, and the division comes first: index 13 of 14 items is in
        // column 13 / 5 = 2, row 3, at 2 * 98 + 8 = 204 across and 3 * 17 + 14 = 65 down.
        radio->setGeometry(static_cast<int>(i) / perColumn * 98 + 8,
                           static_cast<int>(i) % perColumn * height + 14, 98, height);
        radio->setChecked(static_cast<int>(i) == checked);
    }
}

void list(QWidget& window, int left, int width) {
    (new QListWidget(&window))->setGeometry(left, 152, width, 289);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    QApplication::setFont(face("FreeSans", 17));

    QWidget window;
    window.setWindowTitle("DRAV Edit");
    window.resize(640, 480);
    label(window, "Available Units", 56, 128);
    label(window, "DRAV", 496, 128);
    label(window, "Slots Available:", 264, 168);
    QLabel* free = label(window, "0", 312, 192);
    // palette() yields a copy, so the new colour takes effect only when it is set back.
    QPalette green = free->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    free->setPalette(green);
    label(window, "German", 280, 120);
    label(window, "Infantry", 288, 144);
    group(window, "Class", rivure::ClassLabels, rivure::DefaultClass, 8);
    group(window, "Country", rivure::CountryLabels, rivure::DefaultCountry, 320);
    list(window, 16, 217);
    list(window, 416, 193);
    button(window, "Add", 280, 216, 75);
    button(window, "Remove", 280, 248, 75);
    button(window, "Read DRAV File", 248, 312, 153, false);
    button(window, "Get Current DRAV", 248, 344, 153, false);
    button(window, "Write DRAV File", 248, 376, 153);
    button(window, "Help", 288, 416, 75);

    // Without a parent this is a window of its own, and as show() is not called on it, it is built
    // but not painted.
    QWidget help;
    help.setWindowTitle("HelpForm");
    help.setFont(face("FreeSans", 13));
    help.setGeometry(235, 195, 496, 424);
    auto* memo = new QPlainTextEdit(&help);
    memo->setGeometry(24, 8, 457, 377);
    memo->setFont(face("Liberation Sans Narrow", 17));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    std::string text;
    for (const std::string_view line : rivure::HelpText)
        (text += line) += '\n';
    // Drops the last newline, which would show as an empty line; the text must not be empty here.
    text.pop_back();
    memo->setPlainText(latin1(text));

    window.show();
    return application.exec();
}
