// What every backend of the toolkit shares: ownership, the order of the
// focus chain, the life of a form and the one way in for event handlers.

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "toolkit/shared.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace rivure {

TComponent::TComponent(TForm& Owner) : owner_(Owner) {
    if (static_cast<TComponent*>(&Owner) != this)
        Owner.insertComponent(this);
}

TApplication& TComponent::Application() const {
    return owner_.application_;
}

std::vector<TControl*> TForm::controlsInTabOrder() const {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_)
        if (control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return ordered;
}

void TForm::closing() {
    if (application_.MainForm() == this)
        application_.Terminate();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyBounds();
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    applyFont();
    fontChanged();
}

const TFont& TControl::Font() const {
    return font_ ? *font_ : Owner().Font();
}

void TForm::SetFont(const TFont& font) {
    font_ = font;
    applyFont();
}

void TForm::Close() {
    closing();
    Hide();
}

void TForm::DoCreate() {
    application_.Dispatch([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TApplication::Dispatch(const std::function<void()>& action) noexcept {
    try {
        try {
            action();
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("");
        }
    } catch (...) {
        // The error box itself failed; the loop goes on without it.
    }
}

namespace {

// The lower-case letter of a capital of the Latin, Greek and Cyrillic
// alphabets; any other character as it is.
char32_t lowerCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Capital and small letters alternate, the capital first, but for a
        // run from U+0139 to U+0148 and from U+0179 to U+017E.
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return (c % 2 == (shifted ? 1u : 0u)) ? c + 1 : c;
    }
    return c;
}

// UTF-8 to code points and back; a byte that starts no character stands for
// itself.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80         ? 1
                           : (byte >> 5) == 6  ? 2
                           : (byte >> 4) == 14 ? 3
                           : (byte >> 3) == 30 ? 4
                                               : 0;
        char32_t c = length == 1   ? byte
                     : length == 2 ? byte & 0x1F
                     : length == 3 ? byte & 0x0F
                                   : byte & 0x07;
        bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        if (!whole) {
            result.push_back(0xDC00 | byte);
            ++i;
            continue;
        }
        result.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return result;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string result;
    for (const char32_t c : text) {
        if (c >= 0xDC80 && c <= 0xDCFF) {
            result.push_back(static_cast<char>(c & 0xFF));
        } else if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

} // namespace

// The name is cut as text, where no byte of a double-byte character can
// pass for a backslash.
std::string applicationTitle(const TFileName& programName) {
    std::u32string name = decodeUtf8(programName.Text());
    const std::size_t slash = name.find_last_of(U"/\\");
    if (slash != std::u32string::npos)
        name.erase(0, slash + 1);
    name = name.substr(0, name.find(U'.'));
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = lowerCase(name[i]);
    return encodeUtf8(name);
}

void TApplication::Run() {
    if (terminated_ || mainForm_ == nullptr)
        return;
    mainForm_->Show();
    if (terminated_)
        return;
    running_ = true;
    runLoop();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Told to end with no loop running, a backend would end the next modal
    // loop (a message box) at once instead.
    if (running_)
        quitLoop();
}

FontHeight fontHeightOf(int height) {
    if (height == 0)
        return {13, false};
    return {height < 0 ? -height : height, height > 0};
}

const std::vector<std::string>& fontStandIns() {
    // Sans-serif faces whose advances match the design font's at the same
    // pixel height: FreeSans almost exactly, Liberation Sans 1 to 4 % wider.
    static const std::vector<std::string> faces{"FreeSans", "Liberation Sans", "Arial"};
    return faces;
}

const std::vector<std::string>& narrowFontStandIns() {
    // The faces above are up to 10 % wider than the design font over a long
    // line, so that running text laid out for its width would wrap; these
    // keep the character height in about 15 % less width.
    static const std::vector<std::string> faces{"Arial Narrow", "Liberation Sans Narrow",
                                                "Nimbus Sans Narrow"};
    return faces;
}

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// A description without a mask after it is no entry; an entry without masks
// takes every file.
std::vector<FilterEntry> parseFilter(const std::string& filter) {
    std::vector<FilterEntry> result;
    if (filter.empty())
        return result;
    const std::vector<std::string> parts = split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry entry{trimmed(parts[i]), {}};
        for (const std::string& mask : split(parts[i + 1], ';'))
            if (std::string one = trimmed(mask); !one.empty())
                entry.masks.push_back(std::move(one));
        if (entry.masks.empty())
            entry.masks.emplace_back("*.*");
        result.push_back(std::move(entry));
    }
    return result;
}

std::vector<ItemPlace> radioItemPlaces(int count, int columns, int width, int height,
                                       int textHeight, const RadioMargins& margins) {
    std::vector<ItemPlace> places;
    if (count <= 0)
        return places;
    columns = std::max(1, columns);
    const int perColumn = (count + columns - 1) / columns;
    const int buttonWidth = (width - margins.sides) / columns;
    const int room = height - textHeight - margins.bottom;
    const int buttonHeight = std::max(1, room / perColumn);
    const int topMargin = textHeight + margins.belowCaption + (room % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        places.push_back({(i / perColumn) * buttonWidth + margins.indent,
                          (i % perColumn) * buttonHeight + topMargin, std::max(1, buttonWidth),
                          buttonHeight});
    return places;
}

int centredStart(int areaStart, int areaSize, int size) {
    return std::max(areaStart, areaStart + (areaSize - size) / 2);
}

std::vector<int> messageBoxAnswers(int style) {
    switch (style & 0x0F) {
    case mbOkCancel:
        return {idOk, idCancel};
    case mbYesNoCancel:
        return {idYes, idNo, idCancel};
    case mbYesNo:
        return {idYes, idNo};
    case mbRetryCancel:
        return {idRetry, idCancel};
    default:
        return {idOk};
    }
}

int messageBoxClosedAnswer(int style) {
    const std::vector<int> answers = messageBoxAnswers(style);
    if (std::find(answers.begin(), answers.end(), idCancel) != answers.end())
        return idCancel;
    return answers.back();
}

int messageBoxIcon(int style) {
    return style & 0xF0;
}

namespace {

double channel(TColor color, int shift) {
    const double value = static_cast<double>((color >> shift) & 0xFF) / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(TColor color) {
    return 0.2126 * channel(color, 0) + 0.7152 * channel(color, 8) + 0.0722 * channel(color, 16);
}

TColor rgb(int red, int green, int blue) {
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
           static_cast<TColor>(blue) << 16;
}

} // namespace

double contrastRatio(TColor a, TColor b) {
    const double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TColor readableColour(TColor wanted, TColor face, TColor themeText, bool highContrast) {
    constexpr double Readable = 4.5;
    const bool dark = luminance(face) < 0.18;
    if (!highContrast && !dark)
        return wanted;
    if (wanted == clBlack || contrastRatio(themeText, face) < Readable)
        return themeText;
    if (contrastRatio(wanted, face) >= Readable)
        return wanted;
    // The same hue, lighter on a dark face (darker on a light one), step by
    // step towards white (black) until it reads.
    const int red = static_cast<int>(wanted & 0xFF), green = static_cast<int>((wanted >> 8) & 0xFF),
              blue = static_cast<int>((wanted >> 16) & 0xFF);
    for (int step = 1; step <= 64; ++step) {
        auto towards = [&](int value) {
            const int end = dark ? 255 : 0;
            const int top = std::max({red, green, blue});
            // First the strongest channel to full, then all towards the end.
            if (dark && top > 0 && top < 255 && step <= 32)
                return std::min(255, value * (top + (255 - top) * step / 32) / top);
            const int from = dark && top > 0 ? std::min(255, value * 255 / top) : value;
            const int part = dark ? std::max(0, step - 32) : step;
            return from + (end - from) * part / 32;
        };
        const TColor candidate = rgb(towards(red), towards(green), towards(blue));
        if (contrastRatio(candidate, face) >= Readable)
            return candidate;
    }
    return themeText;
}

void TLabel::fontChanged() {
    autoSize();
}

void TRadioGroup::selectionMayHaveChanged() {
    const int now = ItemIndex();
    if (settingIndex_ || now == seenIndex_)
        return;
    seenIndex_ = now;
    Application().Dispatch([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    arrange();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    arrange();
}

void TRadioGroup::fontChanged() {
    arrange();
}

} // namespace rivure
