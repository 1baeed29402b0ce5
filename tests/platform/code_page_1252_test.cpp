/*
 * Checks the conversion of code page 1252 text to UTF-8, above all for bytes 0x80 to 0x9F, where
 * the code page departs from Latin-1.
 */
#include "platform/code_page_1252.h"

#include <gtest/gtest.h>

namespace rivure {
namespace {

TEST(AnsiToUtf8, DecodesEveryByteOfCodePage1252) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // Byte 0x8A is U+0160 and becomes C5 A0. An unassigned byte keeps its number as code point, so
    // 0x81 becomes C2 81. The last case gives its length because it holds a zero byte.
    const std::vector<Case> cases{
        {"Rifles 41", "Rifles 41"},
        {"J\xE4ger", "J\xC3\xA4ger"}, // ä: Latin-1 as it stands
        {"\x80", "\xE2\x82\xAC"},     // the euro sign
        {"\x8A"
         "koda",
         "\xC5\xA0koda"},                                                     // Š
        {"\x9F", "\xC5\xB8"},                                                 // Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // unassigned
        {"\xFF", "\xC3\xBF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansiToUtf8(c.bytes), c.utf8) << c.bytes;
}

} // namespace
} // namespace rivure
