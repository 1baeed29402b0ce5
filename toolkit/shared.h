#pragma once

// Inside the toolkit only: the rules every backend applies alike, written
// once in toolkit.cpp and called by the backends.

#include "toolkit/forms.h"

#include <string>
#include <vector>

namespace rivure {

// Where a window of size starts when centred in an area of the screen: in
// the middle, but never before the area's start, so that a window larger
// than the area keeps its title bar on the screen.
int centredStart(int areaStart, int areaSize, int size);

// Where a radio group's buttons go, relative to the group of width x height
// whose caption is textHeight high: columns side by side below the caption,
// each column filled from top to bottom with (count + columns - 1) / columns
// buttons, the rows sharing the height left.
// The margins are the frame's: the width both sides take, the height below
// the buttons, the gap below the caption and the first column's indent.
struct ItemPlace {
    int left, top, width, height;
};
struct RadioMargins {
    int sides = 10, bottom = 5, belowCaption = 1, indent = 8;
};
std::vector<ItemPlace> radioItemPlaces(int count, int columns, int width, int height,
                                       int textHeight, const RadioMargins& margins = {});

// The answers of a message box's buttons in the order they are shown, for
// its style's button bits; the answer when the box is closed without a
// button (Escape, its close box).
std::vector<int> messageBoxAnswers(int style);
int messageBoxClosedAnswer(int style);
int messageBoxIcon(int style);

// A font's Height as a pixel height: negative for the characters' height,
// positive for the whole cell; 0 is the default font's height.
struct FontHeight {
    int pixels;
    bool cell;
};
FontHeight fontHeightOf(int height);

// The faces that stand in for a font name that is not installed, in order:
// faces of the same proportions, and for running text faces that keep the
// height in less width.
const std::vector<std::string>& fontStandIns();
const std::vector<std::string>& narrowFontStandIns();

// A file dialog's filter ("description|mask;mask|..."): its entries, each a
// description and its masks.
struct FilterEntry {
    std::string description;
    std::vector<std::string> masks;
};
std::vector<FilterEntry> parseFilter(const std::string& filter);

// The colour to draw text in that the window definition gives as wanted, on
// face, where the theme draws text in themeText: on a light face (and no
// high-contrast scheme) the wanted colour itself; otherwise the theme's text
// for black, and for any other colour one of its hue with a contrast of at
// least 4.5:1 against the face. Colours as 0x00BBGGRR, no system colours.
TColor readableColour(TColor wanted, TColor face, TColor themeText, bool highContrast);
// The contrast ratio of two colours (1 to 21), as the accessibility
// guidelines define it.
double contrastRatio(TColor a, TColor b);

} // namespace rivure
