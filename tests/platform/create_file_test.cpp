/*
 * Checks that createFileWhole writes a new file in full, refuses a path that is already taken, and
 * reports the system's reason when it fails. Counting the directory's entries shows whether a
 * temporary file was left beside the target.
 */
#include "platform/whole_file.h"

#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

TEST(CreateFileWhole, WritesANewFileWhole) {
    test::TempDir dir;
    std::string error;
    const std::string bytes(300000, '\x5A');
    ASSERT_TRUE(createFileWhole((dir / "new.bak").string(), bytes, error)) << error;
    EXPECT_EQ(demo::readBytes(dir / "new.bak"), bytes);
    // The one entry is new.bak itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CreateFileWhole, NeverReplacesAFile) {
    test::TempDir dir;
    demo::writeBytes(dir / "old.bak", "first");
    std::string error;
    EXPECT_FALSE(createFileWhole((dir / "old.bak").string(), "second", error));
    // Unlike writeFileWhole, which replaces its target, this call treats an existing file as an
    // error and keeps its contents.
    EXPECT_EQ(error, "cannot write " + (dir / "old.bak").string() + ": File exists");
    EXPECT_EQ(demo::readBytes(dir / "old.bak"), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CreateFileWhole, FailsWithNothingLeftInAMissingDirectory) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(createFileWhole((dir / "no" / "x.bak").string(), "x", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
} // namespace rivure
