// What a write leaves beside its target and how its rules change it: the
// temporary files of earlier runs, a hard-linked file rewritten in place, and
// the last check before the rename.

#include "platform/whole_file.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

const std::string OldBytes = "the old content\r\n";

// Leftovers of killed runs beside the target go; one a running writer holds
// stays; nothing accumulates.
TEST(TemporaryFiles, LeftoversOfEarlierRunsAreRemovedAndHeldOnesKept) {
    test::TempDir dir;
    demo::writeBytes(dir / ".rivure-1-2-3.tmp", "killed run");
    demo::writeBytes(dir / ".rivure-4-5-6.tmp", "running writer");
    demo::writeBytes(dir / "rivure-7.tmp", "not ours by its name");
    fs::create_directory(dir / ".rivure-8.tmp");
    // A running writer holds the lock of its temporary file.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open((dir / ".rivure-4-5-6.tmp").c_str(), O_RDONLY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        if (::write(ready[1], locked ? "1" : "0", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, '1');

    std::string error;
    for (int run = 0; run < 3; ++run)
        ASSERT_TRUE(writeFileWhole((dir / "drav.txt").string(), "new", error)) << error;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(
        test::entriesOf(dir.path()),
        (std::set<std::string>{".rivure-4-5-6.tmp", ".rivure-8.tmp", "drav.txt", "rivure-7.tmp"}));

    // Once its writer is gone, it is a leftover too.
    ASSERT_TRUE(writeFileWhole((dir / "drav.txt").string(), "newer", error)) << error;
    EXPECT_EQ(test::entriesOf(dir.path()),
              (std::set<std::string>{".rivure-8.tmp", "drav.txt", "rivure-7.tmp"}));
}

#ifdef __linux__
// Looking for leftovers is no use of the directory: its access time stays as
// it was (the directory's modification time being newer, relatime would set
// it on every write).
TEST(TemporaryFiles, TheSearchForLeftoversLeavesTheDirectorysAccessTime) {
    test::TempDir dir;
    demo::writeBytes(dir / ".rivure-1-2-3.tmp", "killed run");
    const timespec times[2] = {{1'000'000, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
    std::string error;
    ASSERT_TRUE(writeFileWhole((dir / "drav.txt").string(), "new", error)) << error;
    struct stat after {};
    ASSERT_EQ(::stat(dir.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, 1'000'000);
    EXPECT_EQ(test::entriesOf(dir.path()), (std::set<std::string>{"drav.txt"}));
}
#endif

TEST(TemporaryFiles, AreNamedForWhatTheyAre) {
    EXPECT_TRUE(isTemporaryName(".rivure-12-34-0.tmp"));
    EXPECT_FALSE(isTemporaryName(".rivure-.tmp"));
    EXPECT_FALSE(isTemporaryName("rivure-12-34-0.tmp"));
    EXPECT_FALSE(isTemporaryName(".rivure-12-34-0.tmp.txt"));
}

// A hard-linked file rewritten in place, for a caller that keeps a copy: every
// name sees the new bytes, the file is cut to their size.
TEST(HardLinks, RewriteInPlaceReachesEveryName) {
    test::TempDir dir;
    demo::writeBytes(dir / "a.exe", std::string(5000, 'o'));
    fs::create_hard_link(dir / "a.exe", dir / "b.exe");
    const std::string_view pieces[] = {"new ", "bytes"};
    WriteRules rules;
    rules.linked = LinkedTarget::RewriteInPlace;
    std::string error;
    EXPECT_EQ(writeFile((dir / "a.exe").string(), pieces, rules, error), WriteOutcome::Written)
        << error;
    EXPECT_EQ(demo::readBytes(dir / "a.exe"), "new bytes");
    EXPECT_EQ(demo::readBytes(dir / "b.exe"), "new bytes");
    EXPECT_EQ(test::entriesOf(dir.path()), (std::set<std::string>{"a.exe", "b.exe"}));
}

// The last check before the rename can stop the write with nothing changed.
TEST(BeforeReplace, StopsTheWriteWithNothingChanged) {
    test::TempDir dir;
    fs::create_directory(dir / "real");
    demo::writeBytes(dir / "real" / "x.exe", OldBytes);
    fs::create_symlink(dir / "real" / "x.exe", dir / "x.exe");
    std::string seen;
    WriteRules rules;
    rules.beforeReplace = [&](const std::string& finalPath, std::string& error) {
        seen = finalPath;
        error = "changed by another program";
        return false;
    };
    const std::string_view pieces[] = {"new"};
    std::string error;
    EXPECT_EQ(writeFile((dir / "x.exe").string(), pieces, rules, error), WriteOutcome::NotWritten);
    EXPECT_EQ(error, "changed by another program");
    EXPECT_EQ(seen, (dir / "real" / "x.exe").string());
    EXPECT_EQ(demo::readBytes(dir / "x.exe"), OldBytes);
    EXPECT_EQ(test::entriesOf(dir / "real"), std::set<std::string>{"x.exe"});
}

} // namespace
} // namespace rivure
