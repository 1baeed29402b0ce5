/*
 * Checks that resolvePath finds an existing file although the case of its directories or name
 * differs, and returns nothing for an empty path, a missing file or an ambiguous name.
 */
#include "platform/file_lookup.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rivure {
namespace {

#ifndef _WIN32 // Windows file systems ignore case themselves
TEST(ResolvePath, MatchesEachComponentIgnoringCase) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "PG" / "DAT");
    demo::writeBytes(dir / "PG" / "DAT" / "PANZEQUP.EQP", "x");
    const auto found = resolvePath((dir / "pg" / "Dat" / "Panzequp.eqp").string());
    ASSERT_TRUE(found);
    // The result carries the spelling on disk, so pg/Dat comes back as PG/DAT.
    EXPECT_EQ(*found, (dir / "PG" / "DAT" / "PANZEQUP.EQP").string());
    EXPECT_FALSE(resolvePath((dir / "pg" / "Dat" / "Panzer.exe").string()));
    EXPECT_FALSE(resolvePath(""));
}

TEST(ResolvePath, PrefersTheNameAsWrittenAndRefusesToGuess) {
    test::TempDir dir;
    demo::writeBytes(dir / "Panzer.exe", "a");
    demo::writeBytes(dir / "PANZER.EXE", "b");
    EXPECT_EQ(*resolvePath((dir / "Panzer.exe").string()), (dir / "Panzer.exe").string());
    // Both files match this spelling equally well and neither exactly, so no path is returned.
    EXPECT_FALSE(resolvePath((dir / "panzer.exe").string()));
}
#endif

} // namespace
} // namespace rivure
