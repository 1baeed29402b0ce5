// A file we write is written whole or not at all, on real file systems that
// fail: out of room, out of inodes, read-only, a directory in the way.

#include "platform/whole_file.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

// Drives the whole-file writers, directly and through pgdlist -o, against targets that cannot be
// written, and checks the error text as well as what is left on disk. The parameterized test
// crosses each kind of failing tmpfs with both writers, with and without an old file in place.
// Single tests then cover a nearly full disk, directory permissions and unusual target names, and
// the last group checks the exit status and message of the program itself. Cases that need a mount
// skip themselves when it cannot be made. The old content below is the witness that a failed write
// left the earlier file alone.
const std::string OldList = "an older list\r\nEND\r\n";

// The tests compare the whole message, so a writer has to report the error number of the step that
// failed and not one set later by its cleanup.
std::string expectedError(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

struct FailingDisk {
    const char* name;
    const char* options;                                             // of the tmpfs
    std::size_t bytes;                                               // how much the write tries
    // Returns whether the disk is now in the failing state; the test stops on false, as a write
    // that fails for another reason would prove nothing.
    std::function<bool(test::TmpfsMount&, const fs::path&)> breakIt; // after the old file exists
    int errorNumber;
};

void PrintTo(const FailingDisk& disk, std::ostream* out) {
    *out << disk.name;
}

// Uses every inode but those already taken.
bool useAllInodes(test::TmpfsMount&, const fs::path& dir) {
    // The bound only ends the loop when no inode limit is in force; with nr_inodes=8 creation
    // fails long before 100 files. The files stay, and are part of the directory listing taken
    // afterwards.
    for (int i = 0; i < 100; ++i) {
        const int fd =
            ::open((dir / ("inode" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
    return false;
}

// The first row fails by size alone, 256 KiB onto 64 KiB, so its step has nothing to do. The
// others write just 200 bytes, so the failure comes from the prepared state and not from the
// amount.
const FailingDisk FailingDisks[] = {
    {"ListLargerThanTheDisk", "size=64k", 256 * 1024,
     [](test::TmpfsMount&, const fs::path&) { return true; }, ENOSPC},
    {"DiskAlreadyFull", "size=64k", 200,
     [](test::TmpfsMount&, const fs::path& dir) {
         test::fillUp(dir, "filler");
         return true;
     },
     ENOSPC},
    {"NoInodeLeft", "size=64k,nr_inodes=8", 200, useAllInodes, ENOSPC},
    {"ReadOnlyFileSystem", "size=64k", 200,
     [](test::TmpfsMount& mount, const fs::path&) { return mount.remountReadOnly(); }, EROFS},
};

// The two whole-file writers: one replaces a file of the name, the other
// (for backups) never does.
struct Writer {
    const char* name;
    // Takes the path, the content and the error text to fill in, and returns true on success. Both
    // writers share this signature, which lets one test body run them.
    bool (*write)(const std::string&, std::string_view, std::string&);
};

const Writer Writers[] = {{"Replace", writeFileWhole}, {"Create", createFileWhole}};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

class WriteOnFailingDisk
    : public ::testing::TestWithParam<std::tuple<FailingDisk, Writer, bool /* existing file */>> {
  protected:
    // Serves as the mount point. The mount is a local of the test body, so it is destroyed before
    // this fixture member is.
    test::TempDir dir;
};

TEST_P(WriteOnFailingDisk, FailsNamingTheFileAndLeavesTheDirectoryAsItWas) {
    const auto& [disk, writer, replacing] = GetParam();
    test::TmpfsMount mount(dir.path(), disk.options);
    if (!mount.mounted())
        GTEST_SKIP() << mount.reason();
    const fs::path target = dir / "drav.txt";
    if (replacing) {
        demo::writeBytes(target, OldList);
        // Mode 0640 is set explicitly so that the check at the end can tell whether a refused
        // write changed the old file's permissions.
        fs::permissions(target,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    ASSERT_TRUE(disk.breakIt(mount, dir.path())) << "the disk could not be made to fail";
    // Taken after the disk was broken, so filler and inode files belong to the expected state and
    // only a leftover of the writer can differ.
    const std::set<std::string> before = test::entriesOf(dir.path());

    std::string error;
    EXPECT_FALSE(writer.write(target.string(), std::string(disk.bytes, 'x'), error));
    // A backup is never made over a file: that is told before the disk is tried.
    const bool taken = replacing && writer.write == createFileWhole;
    // With an old file in place createFileWhole must report EEXIST even on a full or read-only
    // disk; the other combinations report the disk's own error.
    EXPECT_EQ(error, expectedError(target.string(), taken ? EEXIST : disk.errorNumber));
    EXPECT_EQ(test::entriesOf(dir.path()), before) << "a temporary file was left behind";
    if (replacing) {
        EXPECT_EQ(demo::readBytes(target), OldList);
        EXPECT_EQ(fs::status(target).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    } else {
        EXPECT_FALSE(fs::exists(target));
    }
}

// Four disks, two writers and two starting states give 16 tests, with names such as
// DiskAlreadyFull_Create_OverAFile.
INSTANTIATE_TEST_SUITE_P(Disks, WriteOnFailingDisk,
                         ::testing::Combine(::testing::ValuesIn(FailingDisks),
                                            ::testing::ValuesIn(Writers), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "_OverAFile" : "_NewFile");
                         });

TEST(WriteWhole, FillsTheDiskToTheLastBlockWhenTheListFits) {
    test::TempDir dir;
    test::TmpfsMount mount(dir.path(), "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << mount.reason();
    demo::writeBytes(dir / "drav.txt", OldList);
    // With 4 KiB pages the old file takes 4 KiB and the new one 40 KiB, 44 of the 64 KiB. Holding
    // the new list twice would need 80 KiB and fail.
    const std::string list(40 * 1024, 'y'); // old file and new one fit side by side
    std::string error;
    ASSERT_TRUE(writeFileWhole((dir / "drav.txt").string(), list, error)) << error;
    EXPECT_EQ(demo::readBytes(dir / "drav.txt"), list);
    EXPECT_EQ(test::entriesOf(dir.path()), std::set<std::string>{"drav.txt"});
}

TEST(WriteWhole, RefusesADirectoryThatCannotBeWritten) {
    test::TempDir dir;
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the permission bits say; the read-only file system "
                        "cases cover a directory that cannot be written";
    demo::writeBytes(dir / "drav.txt", OldList);
    // Read and search permission without write: the directory can be listed and its files opened,
    // but no entry can be created or renamed in it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const bool written = writeFileWhole((dir / "drav.txt").string(), "new", error);
    // Restored before any check, so that the temporary directory can be removed whatever the
    // outcome.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, expectedError((dir / "drav.txt").string(), EACCES));
    EXPECT_EQ(demo::readBytes(dir / "drav.txt"), OldList);
    EXPECT_EQ(test::entriesOf(dir.path()), std::set<std::string>{"drav.txt"});
}

TEST(WriteWhole, LeavesADirectoryOfTheChosenNameAlone) {
    test::TempDir dir;
    fs::create_directories(dir / "drav.txt");
    // The file inside shows that the directory was neither emptied nor replaced by a new one of
    // the same name.
    demo::writeBytes(dir / "drav.txt" / "inside", OldList);
    std::string error;
    EXPECT_FALSE(writeFileWhole((dir / "drav.txt").string(), "new", error));
    // Only the start is compared, since the reason given for a directory in the way is not fixed
    // here.
    EXPECT_EQ(error.rfind("cannot write " + (dir / "drav.txt").string() + ": ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(dir / "drav.txt"));
    EXPECT_EQ(demo::readBytes(dir / "drav.txt" / "inside"), OldList);
    EXPECT_EQ(test::entriesOf(dir.path()), std::set<std::string>{"drav.txt"});
}

TEST(WriteWhole, WritesAFileWhoseNameIsAsLongAsTheFileSystemAllows) {
    test::TempDir dir;
    const long longest = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    // pathconf returns -1 on failure or when there is no limit; this stops the test before the
    // subtraction below turns that into a huge length.
    ASSERT_GT(longest, 8);
    // With a limit of 255 this is 251 letters plus the four of .txt. A temporary name made by
    // adding to the target's name would be too long to create.
    const fs::path target =
        dir / (std::string(static_cast<std::size_t>(longest) - 4, 'd') + ".txt");
    std::string error;
    ASSERT_TRUE(writeFileWhole(target.string(), "new", error)) << error;
    EXPECT_EQ(demo::readBytes(target), "new");
    EXPECT_EQ(test::entriesOf(dir.path()).size(), 1u);
}

TEST(WriteWhole, WritesANameWithoutDirectoryIntoTheCurrentDirectory) {
    test::TempDir dir;
    const fs::path previous = fs::current_path();
    // The current directory belongs to the whole process, so it is put back before the assertion,
    // which would otherwise leave the function with later tests running in a removed directory.
    fs::current_path(dir.path());
    std::string error;
    const bool written = writeFileWhole("drav.txt", "new", error);
    fs::current_path(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(demo::readBytes(dir / "drav.txt"), "new");
    EXPECT_EQ(test::entriesOf(dir.path()), std::set<std::string>{"drav.txt"});
}

// pgdlist -o: the same promise, and a line on standard error with exit status 3.
class PgdlistOutput : public ::testing::Test {
  protected:
    // Each test gets its own intact game, so a failure of pgdlist can only come from the output
    // side.
    void SetUp() override {
        const demo::DemoGame demoGame = demo::makeDemoGame();
        demo::writeInstallation(game.path(), demo::executableBytes(demoGame.raw()),
                                demo::equipmentBytes(demoGame.equipment));
    }

    test::Outcome pgdlist(const fs::path& output) const {
        return test::runProgram(PGDLIST_PATH,
                                {"--game", game.path().string(), "-o", output.string()});
    }

    test::TempDir game;
    test::TempDir out;
};

TEST_F(PgdlistOutput, AFullDiskExitsWith3AndKeepsTheOldFile) {
    // With 4 KiB pages the old file takes one of the two available, and the list does not fit into
    // what remains.
    test::TmpfsMount mount(out.path(), "size=8k");
    if (!mount.mounted())
        GTEST_SKIP() << mount.reason();
    demo::writeBytes(out / "drav.txt", OldList);
    const test::Outcome result = pgdlist(out / "drav.txt");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdlist: " + expectedError((out / "drav.txt").string(), ENOSPC) + "\n");
    EXPECT_EQ(demo::readBytes(out / "drav.txt"), OldList);
    EXPECT_EQ(test::entriesOf(out.path()), std::set<std::string>{"drav.txt"});
}

TEST_F(PgdlistOutput, AReadOnlyDiskExitsWith3AndKeepsTheOldFile) {
    test::TmpfsMount mount(out.path(), "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << mount.reason();
    demo::writeBytes(out / "drav.txt", OldList);
    // The old file has to be written first, as nothing can be created once the mount is read-only.
    ASSERT_TRUE(mount.remountReadOnly());
    const test::Outcome result = pgdlist(out / "drav.txt");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdlist: " + expectedError((out / "drav.txt").string(), EROFS) + "\n");
    EXPECT_EQ(demo::readBytes(out / "drav.txt"), OldList);
}

TEST_F(PgdlistOutput, AFileSizeLimitExitsWith3AndKeepsTheOldFile) {
    demo::writeBytes(out / "drav.txt", OldList);
    // The last argument limits the size of files the program may write to 4096 bytes. The expected
    // status and message require that pgdlist survives hitting the limit and reports EFBIG,
    // although the signal sent by default, SIGXFSZ, ends a process.
    const test::Outcome result = test::runProgram(
        PGDLIST_PATH, {"--game", game.path().string(), "-o", (out / "drav.txt").string()},
        std::nullopt, 4096);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdlist: " + expectedError((out / "drav.txt").string(), EFBIG) + "\n");
    EXPECT_EQ(demo::readBytes(out / "drav.txt"), OldList);
    EXPECT_EQ(test::entriesOf(out.path()), std::set<std::string>{"drav.txt"});
}

TEST_F(PgdlistOutput, AFullStandardOutputExitsWith3) {
    // Never created here: a plain file of that name would be no full disk.
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        GTEST_SKIP() << "/dev/full is missing or not a character device on this machine";
    // Without -o the list goes to standard output, here the device on which every write fails with
    // ENOSPC. Output is buffered, so the error may show only at a flush, and the program has to
    // check that too.
    const test::Outcome result =
        test::runProgram(PGDLIST_PATH, {"--game", game.path().string()}, "/dev/full");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdlist: cannot write standard output: " +
                              std::string(std::strerror(ENOSPC)) + "\n");
}

} // namespace
} // namespace rivure
