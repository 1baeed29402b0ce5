/*
 * Converts Windows-1252 text to UTF-8 byte by byte: 0x80 to 0x9F go through the table, other bytes
 * keep their number, and the helper appends each resulting code point.
 */
#include "platform/code_page_1252.h"

#include <array>
#include <cstdint>

namespace rivure {

namespace {

// The characters of the bytes 0x80 to 0x9F; every other byte is the
// character of the same number.
constexpr std::array<char32_t, 32> Windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough: the largest code point that reaches this is 0x2122.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Byte 0x80, for example, is 0x20AC and comes out as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string ansiToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the range test
        // below.
        const auto value = static_cast<std::uint8_t>(byte);
        appendUtf8(out, value >= 0x80 && value <= 0x9F ? Windows1252High[value - 0x80] : value);
    }
    return out;
}

} // namespace rivure
