#include "tools/cli/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rivure::cli {
namespace {

#ifdef _WIN32
constexpr bool OnWindowsHost = true;
#else
constexpr bool OnWindowsHost = false;
#endif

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

TEST(ShownMessage, ShowsValidUtf8AndEscapesEveryOtherByte) {
    struct Case {
        std::string text;
        std::string shown;        // on a terminal or in a file
        std::string shownConsole; // on a Windows console
    };
    const std::vector<Case> cases{
        {"caf\xC3\xA9 \xE2\x82\xAC\n", "caf\xC3\xA9 \xE2\x82\xAC\n", "caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"caf\xE9.txt", "caf\\xE9.txt", "caf\\xE9.txt"}, // a Latin-1 file name
        {"a\xC2\x9B"
         "2Jb",
         "a\\xC2\\x9B2Jb", "a\\xC2\\x9B2Jb"}, // C1: a CSI
        {"\xC2\x85\xC2\x9F\xC2\xA0", "\\xC2\\x85\\xC2\\x9F\xC2\xA0",
         "\\xC2\\x85\\xC2\\x9F\xC2\xA0"},
        {"a\x7F\tb", "a\\x7F\\x09b", "a\\x7F\\x09b"},
        {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                             // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},               // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
        {"x\xE2\x82", "x\\xE2\\x82", "x\\xE2\\x82"},                          // cut short
        {"\x80z", "\\x80z", "\\x80z"}, // a stray continuation
        {"\xE2\x82\xE2\x82\xAC", "\\xE2\\x82\xE2\x82\xAC", "\\xE2\\x82\xE2\x82\xAC"},
        // Past the Basic Multilingual Plane, which a Windows console cannot show.
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\\xF0\\x9F\\x98\\x80"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownMessage(c.text), c.shown) << c.text;
        EXPECT_EQ(shownMessage(c.text, Screen::WindowsConsole), c.shownConsole) << c.text;
        // What is shown shows as itself.
        EXPECT_EQ(shownMessage(c.shown), c.shown) << c.text;
    }
}

TEST(SystemText, IsUtf8ForAPathOfTheSystem) {
    // On Windows decoded from the ANSI code page (1252 under Wine's default
    // locale), elsewhere the bytes themselves.
    const std::string path = "C:\\Games\\Panzer G\xE9n\xE9ral";
    EXPECT_EQ(systemText(path), OnWindowsHost ? "C:\\Games\\Panzer G\xC3\xA9n\xC3\xA9ral" : path);
    EXPECT_EQ(systemText(""), "");
}

TEST(ShownListing, KeepsTheLinesAndDecodesTheNames) {
    EXPECT_EQ(shownListing("Germany\r\n     003 J\xE4ger\x1B\r\nEND"),
              "Germany\n     003 J\xC3\xA4ger\\x1B\nEND");
    // A CR that ends no line is a control byte like any other.
    EXPECT_EQ(shownListing("a\rb\r\n"), "a\\x0Db\n");
}

} // namespace
} // namespace rivure::cli
