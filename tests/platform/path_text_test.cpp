/*
 * Checks how a path is split at its last separator, including paths in double-byte code pages,
 * where a byte that looks like a separator may be half of a character.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rivure {
namespace {

struct DirectoryCase {
    std::string path;
    std::string directory; // directoryOf
    std::string prefix;    // directoryPrefixOf
};

const std::string S(1, PathSeparator);

TEST(PathText, TheDirectoryOfAPathWithAndWithoutItsSeparator) {
    // A file in the root keeps the separator as its directory, because an empty string already
    // stands for a path without one.
    const DirectoryCase cases[] = {
        {"name.txt", "", ""},
        {S + "name.txt", S, S},
        {"PG" + S + "RIVURE" + S + "rivure", "PG" + S + "RIVURE", "PG" + S + "RIVURE" + S},
        {"PG" + S, "PG", "PG" + S},
    };
    for (const DirectoryCase& c : cases) {
        EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(directoryPrefixOf(c.path), c.prefix) << c.path;
    }
}

bool everyHighByteLeads(unsigned char c) {
    return c >= 0x81;
}

TEST(PathText, TheByteAfterALeadByteIsNeverASeparator) {
    // Under code page 932 the second byte of a character may be a backslash.
    const std::string path = "C:\\PG\\X\x95\\";
    // The backslash at 8 follows the lead byte 0x95 and belongs to its character, which leaves the
    // one at 5. Without lead bytes, 8 is the answer.
    EXPECT_EQ(lastSeparator(path, "\\", everyHighByteLeads), 5u);
    EXPECT_EQ(lastSeparator(path, "\\", [](unsigned char) { return false; }), path.size() - 1);
    EXPECT_EQ(lastSeparator("name", "\\/"), std::string::npos);
}

} // namespace
} // namespace rivure
