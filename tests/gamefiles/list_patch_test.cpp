/*
 * Checks the writing of a packed purchase list into a game executable, the read-back check after
 * it, and the restore from the backup. The fixture reads a demo executable into game_ and packs a
 * list with one unit less into raw_; writeListIntoGame then makes or adopts a backup, writes, and
 * runs the check. Some tests pass a check of their own to act between the write and the restore,
 * such as by damaging the file. game_ describes the executable as it was read, so a test that
 * alters its links must call readGame again before it writes.
 */
#include "gamefiles/list_patch.h"

#include "gamefiles/game_locations.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rivure {
namespace {

namespace fs = std::filesystem;

// The writer hands its check the new file as pieces in order; strung together they must equal the
// bytes on disk.
std::string joined(std::span<const std::string_view> pieces) {
    std::string bytes;
    for (const std::string_view piece : pieces)
        bytes += piece;
    return bytes;
}

// Overwrites the file's bytes in place and gives it back its modification
// time, as a faulty disk would leave it: the same file, other bytes. (On
// Windows the time cannot be set back to the nanosecond, which would make
// it another program's change; the check's false alone stands for the fault.)
void damageInPlace(const fs::path& file) {
#ifdef _WIN32
    (void)file;
#else
    // Taken before the write, since writing moves the time forward and the old value would be
    // lost.
    const fs::file_time_type modified = fs::last_write_time(file);
    {
        // Opening for input as well as output keeps the file's length and its other bytes; output
        // alone would empty it. The 1000 bytes from 760000 on lie well inside the 1048576 of the
        // demo executable.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(760000);
        out << std::string(1000, 'x');
    }
    // The inner block has closed the stream by now. A flush after this call would set a new time
    // again.
    fs::last_write_time(file, modified);
#endif
}

class WriteListIntoGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const demo::DemoGame demoGame = demo::makeDemoGame();
        original_ = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(dir_.path(), original_, demo::equipmentBytes(demoGame.equipment));
        readGame();
        auto edited = std::make_unique<PurchaseList>(game_->list);
        ASSERT_TRUE(edited->RemoveUnit(4, 0, 0));
        ASSERT_TRUE(packRawList(*edited, raw_));
    }

    void readGame() {
        game_ = std::make_unique<GameExecutable>();
        ASSERT_EQ(readGameExecutable(exe().string(), *game_).outcome, ListLoad::Loaded);
    }

    fs::path exe() const { return dir_ / "Exe" / "Panzer.exe"; }
    fs::path backup() const { return dir_ / "Exe" / "Panzer.exe.bak"; }

    test::TempDir dir_;
    std::string original_;
    std::unique_ptr<GameExecutable> game_;
    RawList raw_{};
};

TEST_F(WriteListIntoGameTest, WritesTheListAndPassesTheCheck) {
    PatchReport report;
    ASSERT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Written) << report.error;
    EXPECT_TRUE(report.backupMade);
    EXPECT_EQ(demo::readBytes(report.backupPath), original_);
    const std::string now = demo::readBytes(exe());
    const std::string_view pieces[] = {now};
    const auto memory = std::make_unique<CheckMemory>();
    EXPECT_TRUE(readBackMatches(exe().string(), raw_, pieces, *memory));
    EXPECT_NE(now, original_);
    EXPECT_EQ(now.size(), original_.size());
    // Only the list may differ. It takes 1238 bytes, 619 values of two bytes each, so everything
    // before offset and everything from offset + 1238 on must be as it was.
    EXPECT_EQ(now.substr(0, static_cast<std::size_t>(game_->offset)),
              original_.substr(0, static_cast<std::size_t>(game_->offset)));
    EXPECT_EQ(now.substr(static_cast<std::size_t>(game_->offset) + 1238),
              original_.substr(static_cast<std::size_t>(game_->offset) + 1238));
}

TEST_F(WriteListIntoGameTest, AFailedCheckPutsTheOriginalBack) {
    // The check sees the file damaged after the write, as a faulty disk might
    // leave it.
    std::string seenByCheck;
    // The hook runs when the new bytes are on disk: it first confirms that they are the written
    // pieces, then calls damageInPlace and reports failure. The outcome stays CheckFailed even
    // though the restore works; report.restored tells the two endings apart.
    const ReadBackCheck damagedOnDisk = [&](const std::string& path, const RawList&,
                                            std::span<const std::string_view> written,
                                            CheckMemory&) {
        seenByCheck = demo::readBytes(path);
        EXPECT_EQ(seenByCheck, joined(written));
        damageInPlace(path);
        return false;
    };
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report, damagedOnDisk), PatchOutcome::CheckFailed);
    EXPECT_NE(seenByCheck, original_);
    EXPECT_TRUE(report.restored);
    EXPECT_EQ(report.error, game_->path + ": the list read back is not the list written; the "
                                          "original bytes were put back");
    EXPECT_EQ(demo::readBytes(exe()), original_);
    // The backup made for this run stays: it holds the original too.
    EXPECT_TRUE(report.backupMade);
    EXPECT_EQ(demo::readBytes(report.backupPath), original_);
}

TEST_F(WriteListIntoGameTest, ARestoreThatFailsSaysWhereTheOriginalIs) {
#ifdef _WIN32
    GTEST_SKIP() << "a directory's write permission does not stop a rename on Windows";
#else
    // Root is not held back by permission bits, so the restore would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only directory";
    const fs::path exeDir = exe().parent_path();
    const ReadBackCheck lockedDirectory = [&](const std::string&, const RawList&,
                                              std::span<const std::string_view>, CheckMemory&) {
        // Without write permission on the directory no file in it can be created, renamed or
        // removed, so the restore fails, while the backup can still be read.
        fs::permissions(exeDir, fs::perms::owner_write, fs::perm_options::remove);
        return false;
    };
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report, lockedDirectory), PatchOutcome::CheckFailed);
    // Given back before the expectations, as the files in the directory cannot be deleted without
    // it.
    fs::permissions(exeDir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(report.restored);
    EXPECT_NE(report.error.find("; it is in " + report.backupPath), std::string::npos)
        << report.error;
    EXPECT_EQ(demo::readBytes(report.backupPath), original_);
#endif
}

// Another program changes the executable after it was read: nothing is
// written over its change.
TEST_F(WriteListIntoGameTest, AChangeByAnotherProgramAfterTheReadStopsTheWrite) {
    // The first 900000 bytes stay as they were, and the list ends before that offset, so marker
    // and list are intact. The other program's change lies outside the list, and the write must
    // stop all the same.
    const std::string theirs =
        original_.substr(0, 900000) + std::string(original_.size() - 900000, 'T');
    demo::writeBytes(exe(), theirs);
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Changed);
    EXPECT_EQ(report.error, game_->path + " was changed by another program while pgdpatch ran");
    EXPECT_EQ(demo::readBytes(exe()), theirs);
    EXPECT_FALSE(report.backupMade);
    EXPECT_FALSE(fs::exists(backup())) << "the backup made for this run stays behind";
    // Counts the entries of Exe: only the executable may be left, neither a backup nor a temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(exe().parent_path()), fs::directory_iterator()),
              1);
}

// Another program changes the executable between our write and the restore
// after a failed check: its change is not overwritten either.
TEST_F(WriteListIntoGameTest, AChangeByAnotherProgramBeforeTheRestoreIsKept) {
    const std::string theirs(original_.size(), 'T');
    const ReadBackCheck changedMeanwhile = [&](const std::string& path, const RawList&,
                                               std::span<const std::string_view>, CheckMemory&) {
        demo::writeBytes(path, theirs);
        return false;
    };
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report, changedMeanwhile), PatchOutcome::CheckFailed);
    EXPECT_FALSE(report.restored);
    EXPECT_EQ(report.error, game_->path + ": the list read back is not the list written; " +
                                game_->path +
                                " was changed by another program while pgdpatch ran, so the "
                                "original was not put back; it is in " +
                                report.backupPath);
    EXPECT_EQ(demo::readBytes(exe()), theirs);
    EXPECT_EQ(demo::readBytes(backup()), original_);
}

// An existing backup is adopted only when it is a copy of a game executable.
struct BadBackup {
    // name also becomes the suffix of the test's name, so it must be unique and made of letters,
    // digits or underscores. reason is what the error must say; nullptr marks the case whose text
    // contains the backup's path and is put together in the test.
    const char* name;
    std::function<void(const fs::path& backup, const fs::path& exe, const std::string& original)>
        make;
    const char* reason;
};

// GoogleTest finds PrintTo through the type's namespace and shows the name instead of the struct's
// raw bytes.
void PrintTo(const BadBackup& bad, std::ostream* out) {
    *out << bad.name;
}

const BadBackup BadBackups[] = {
    {"SymbolicLinkToTheExecutable",
     [](const fs::path& backup, const fs::path& exe, const std::string&) {
         // A relative target is resolved from the link's own directory, so the bare file name
         // reaches the executable beside it.
         fs::create_symlink(exe.filename(), backup);
     },
     "it is a symbolic link, not a file of its own"},
    {"HardLinkToTheExecutable",
     [](const fs::path& backup, const fs::path& exe, const std::string&) {
         fs::create_hard_link(exe, backup);
     },
     "it is the executable itself, under a second name"},
    {"Empty",
     [](const fs::path& backup, const fs::path&, const std::string&) {
         demo::writeBytes(backup, "");
     },
     "it is empty"},
    {"CutShortByAnInterruptedCopy",
     [](const fs::path& backup, const fs::path&, const std::string& original) {
         demo::writeBytes(backup, original.substr(0, 300000));
     },
     "it is 300000 bytes, the executable 1048576"},
    {"ADravTextFile",
     [](const fs::path& backup, const fs::path&, const std::string&) {
         demo::writeBytes(backup, "comment\r\nNorway\r\n  Infantry \r\nEND\r\n");
     },
     "it is 35 bytes, the executable 1048576"},
    {"SameSizeWithoutTheList",
     [](const fs::path& backup, const fs::path&, const std::string& original) {
         // Passes the size comparison, so only the search for the list can refuse it.
         demo::writeBytes(backup, std::string(original.size(), 'a'));
     },
     nullptr},
    {"ADirectory",
     [](const fs::path& backup, const fs::path&, const std::string&) {
         fs::create_directory(backup);
     },
     "it is a directory"},
};

class BackupCheck : public WriteListIntoGameTest,
                    public ::testing::WithParamInterface<BadBackup> {};

TEST_P(BackupCheck, ABadBackupIsRefusedNamingItAndNothingChanges) {
    const BadBackup& bad = GetParam();
#ifdef _WIN32
    if (std::string_view(bad.name).find("Link") != std::string_view::npos)
        GTEST_SKIP() << "links need rights on Windows";
#endif
    bad.make(backup(), exe(), original_);
    readGame(); // a hard link changes the executable's link count
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::BackupUnusable);
    const std::string expected =
        bad.reason != nullptr
            ? std::string(bad.reason)
            : "it is no game executable: " + backup().string() +
                  ": no purchase list found (no \"December\" marker between offsets 700000 and "
                  "800000)";
    EXPECT_EQ(report.error, "cannot use the backup " + backup().string() + ": " + expected +
                                "; move it away, and pgdpatch makes a new one");
    EXPECT_EQ(demo::readBytes(exe()), original_);
}

INSTANTIATE_TEST_SUITE_P(Backups, BackupCheck, ::testing::ValuesIn(BadBackups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteListIntoGameTest, AGoodBackupInAnotherLetterCaseIsAdoptedAndKept) {
    const fs::path upper = dir_ / "Exe" / "PANZER.EXE.BAK";
    demo::writeBytes(upper, original_);
    if (fs::exists(backup()) && !fs::equivalent(backup(), upper))
        GTEST_SKIP() << "a file system that tells case apart would need two names";
    PatchReport report;
    ASSERT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Written) << report.error;
    EXPECT_FALSE(report.backupMade);
    // On a file system that folds case both names are one file; elsewhere only the upper-case one
    // exists and has to be found despite its spelling. Comparing by equivalence holds for both,
    // while the two strings need not match.
    EXPECT_TRUE(fs::equivalent(report.backupPath, upper)) << report.backupPath;
    EXPECT_EQ(demo::readBytes(upper), original_);
}

#ifndef _WIN32
// A hard-linked executable is rewritten in place once the backup holds the
// original: both names see the patched list.
TEST_F(WriteListIntoGameTest, AHardLinkedExecutableIsPatchedUnderEveryName) {
    fs::create_hard_link(exe(), dir_ / "Panzer-linked.exe");
    readGame();
    PatchReport report;
    ASSERT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Written) << report.error;
    EXPECT_EQ(demo::readBytes(backup()), original_);
    EXPECT_NE(demo::readBytes(exe()), original_);
    EXPECT_EQ(demo::readBytes(dir_ / "Panzer-linked.exe"), demo::readBytes(exe()));
    // A new file renamed over the old one would leave the linked name with the old list and bring
    // this count down to 1.
    EXPECT_EQ(fs::hard_link_count(exe()), 2u);
}

// A symbolically linked executable: the file it names is patched, the link stays.
TEST_F(WriteListIntoGameTest, ASymbolicallyLinkedExecutableIsPatchedWhereItLies) {
    // The file lies outside Exe, so the test can tell that the backup is made beside the link, in
    // Exe, and not beside the file it names.
    const fs::path real = dir_ / "real.exe";
    fs::rename(exe(), real);
    fs::create_symlink(real, exe());
    readGame();
    PatchReport report;
    ASSERT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Written) << report.error;
    EXPECT_TRUE(fs::is_symlink(exe()));
    EXPECT_NE(demo::readBytes(real), original_);
    EXPECT_EQ(demo::readBytes(backup()), original_);
}

TEST(ReadGameExecutable, ReadsNoDeviceAndNothingLargerThan64MB) {
    test::TempDir dir;
    GameExecutable game;
    // Reading /dev/zero never comes to an end, so the kind of file must be found out before any
    // reading.
    fs::create_symlink("/dev/zero", dir / "Panzer.exe");
    EXPECT_EQ(readGameExecutable((dir / "Panzer.exe").string(), game).outcome, ListLoad::NotAFile);
    fs::remove(dir / "Panzer.exe");
    { std::ofstream(dir / "Panzer.exe", std::ios::binary); }
    // Above 2147483647, the largest signed 32-bit number: a size kept in 32 bits would turn into
    // -1294967296 and slip under the limit.
    fs::resize_file(dir / "Panzer.exe", 3'000'000'000ull); // sparse
    EXPECT_EQ(readGameExecutable((dir / "Panzer.exe").string(), game).outcome, ListLoad::TooLarge);
    EXPECT_EQ(listLoadMessage({ListLoad::TooLarge, 0, "Exe/Panzer.exe", 0}),
              "Exe/Panzer.exe: the file is larger than 64 MB; a game executable is about 1 MB");
}
#endif

// --restore's work: the backup back over the executable, checked first.
TEST_F(WriteListIntoGameTest, RestorePutsTheBackupBackAndKeepsIt) {
    PatchReport patched;
    ASSERT_EQ(writeListIntoGame(*game_, raw_, patched), PatchOutcome::Written) << patched.error;
    PatchReport report;
    EXPECT_EQ(restoreFromBackup(exe().string(), report), PatchOutcome::Restored) << report.error;
    EXPECT_EQ(report.backupPath, backup().string());
    EXPECT_EQ(demo::readBytes(exe()), original_);
    EXPECT_EQ(demo::readBytes(backup()), original_);
    // The second call finds the executable equal to its backup and has nothing to write.
    EXPECT_EQ(restoreFromBackup(exe().string(), report), PatchOutcome::AlreadyRestored);
}

TEST_F(WriteListIntoGameTest, RestoreRefusesABackupThatIsNoGameExecutable) {
    PatchReport report;
    EXPECT_EQ(restoreFromBackup(exe().string(), report), PatchOutcome::NoBackup);
    EXPECT_EQ(report.error,
              "there is no backup to put back: " + backup().string() + " does not exist");
    demo::writeBytes(backup(), std::string(original_.size(), 'a'));
    EXPECT_EQ(restoreFromBackup(exe().string(), report), PatchOutcome::BackupUnusable);
    // rfind from position 0 can match only at the start, so this compares the beginning and leaves
    // the rest of the reason open.
    EXPECT_EQ(report.error.rfind("cannot put back the backup " + backup().string() +
                                     ": it is no game executable: ",
                                 0),
              0u)
        << report.error;
    EXPECT_EQ(demo::readBytes(exe()), original_);
}

TEST_F(WriteListIntoGameTest, RestoreRemakesAMissingExecutable) {
    // No write has been made here, so the test puts the backup there itself. The restore gets only
    // the path where the executable should be and has neither its size nor its bytes to compare
    // with.
    demo::writeBytes(backup(), original_);
    fs::remove(exe());
    PatchReport report;
    EXPECT_EQ(restoreFromBackup(exe().string(), report), PatchOutcome::Restored) << report.error;
    EXPECT_EQ(demo::readBytes(exe()), original_);
}

} // namespace
} // namespace rivure
