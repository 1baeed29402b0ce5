#include "tools/cli/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rivure::cli {
namespace {

TEST(ShownName, DecodesCodePage1252AndEscapesControlBytes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Rifles", "Rifles"},
        {"J\xE4ger", "J\xC3\xA4ger"},           // ä
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"}, // € Ÿ
        {"a\x1B[31mb", "a\\x1B[31mb"},          // a terminal's escape sequence
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7F", "\\x7F"},
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"}, // unassigned in code page 1252
        {"C:\\PG", "C:\\PG"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(shownName(name), shown) << name;
}

TEST(ShownMessage, EscapesControlBytesButTheLineEnd) {
    EXPECT_EQ(shownMessage("cannot open /tmp/a\x1B]0;x\x07.txt\n"),
              "cannot open /tmp/a\\x1B]0;x\\x07.txt\n");
    // UTF-8 from shownName and paths pass as they are.
    EXPECT_EQ(shownMessage("J\xC3\xA4ger \xE2\x82\xAC\n"), "J\xC3\xA4ger \xE2\x82\xAC\n");
}

TEST(ShownListing, KeepsTheLinesAndDecodesTheNames) {
    EXPECT_EQ(shownListing("Germany\r\n     003 J\xE4ger\x1B\r\nEND"),
              "Germany\n     003 J\xC3\xA4ger\\x1B\nEND");
    // A CR that ends no line is a control byte like any other.
    EXPECT_EQ(shownListing("a\rb\r\n"), "a\\x0Db\n");
}

} // namespace
} // namespace rivure::cli
