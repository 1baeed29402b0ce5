#include "tools/cli/console.h"

#include "platform/code_page_1252.h"

#include <algorithm>
#include <optional>

namespace rivure::cli {

namespace {

// Bytes shown escaped: the C0 controls, DEL, and the five bytes that code
// page 1252 leaves unassigned (which would decode to C1 controls).
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

void appendEscaped(std::string& text, unsigned char byte) {
    constexpr char Hex[] = "0123456789ABCDEF";
    text += "\\x";
    text += Hex[byte >> 4];
    text += Hex[byte & 0xF];
}

// cp1252 with its control bytes escaped (but the line ends where they are
// kept), then decoded.
std::string shownCp1252(std::string_view cp1252, bool keepLineEnds) {
    std::string escaped;
    escaped.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (isControl(byte) && !(keepLineEnds && c == '\n'))
            appendEscaped(escaped, byte);
        else
            escaped += c;
    }
    return ansiToUtf8(escaped);
}

// The character that the UTF-8 sequence at the start of text encodes, and
// its length; nothing when the bytes there are no valid sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, a
// value past U+10FFFF).
struct Decoded {
    char32_t character;
    std::size_t length;
};

std::optional<Decoded> decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t character = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, character = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (byte(i) & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return Decoded{character, length};
}

bool canShow(char32_t character, Screen screen) {
    if (character == '\n')
        return true;
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F))
        return false;
    // The Windows console shows a character past the Basic Multilingual
    // Plane as two replacement marks.
    return screen == Screen::Any || character <= 0xFFFF;
}

} // namespace

std::string shownName(std::string_view cp1252) {
    return shownCp1252(cp1252, false);
}

std::string shownMessage(std::string_view utf8, Screen screen) {
    std::string shown;
    shown.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::optional<Decoded> decoded = decodeUtf8(utf8);
        const std::size_t length = decoded ? decoded->length : 1;
        if (decoded && canShow(decoded->character, screen))
            shown.append(utf8.substr(0, length));
        else
            for (const char c : utf8.substr(0, length))
                appendEscaped(shown, static_cast<unsigned char>(c));
        utf8.remove_prefix(length);
    }
    return shown;
}

std::vector<std::string> summedUp(const std::vector<std::pair<int, std::string>>& lines,
                                  const std::string& prefix, std::size_t few) {
    std::vector<int> kinds;
    for (const auto& line : lines)
        if (std::find(kinds.begin(), kinds.end(), line.first) == kinds.end())
            kinds.push_back(line.first);
    std::vector<std::string> shown;
    for (const int kind : kinds) {
        const auto total = static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& line) { return line.first == kind; }));
        // One line more than few is shown rather than summed up.
        const std::size_t inFull = total > few + 1 ? few : total;
        std::size_t count = 0;
        for (const auto& [lineKind, text] : lines)
            if (lineKind == kind && ++count <= inFull)
                shown.push_back(text);
        if (total > inFull)
            shown.push_back(prefix + "and " + std::to_string(total - inFull) +
                            " more lines like it");
    }
    return shown;
}

std::string shownListing(std::string_view cp1252) {
    std::string lines;
    lines.reserve(cp1252.size());
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            continue;
        lines += cp1252[i];
    }
    return shownCp1252(lines, true);
}

} // namespace rivure::cli
