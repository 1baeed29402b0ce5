/*
 * Checks the writing of an edited purchase list into the game's executable: a backup is made, the
 * new bytes are written, a check reads them back, and on failure the original bytes are put back.
 * The fixture builds a demo installation in a temporary directory, loads its executable and packs
 * a list with one unit removed. Tests that need a failure pass their own check, which runs between
 * the write and the restore.
 */
#include "gamefiles/list_patch.h"

#include "tests/core/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace rivure {
namespace {

namespace fs = std::filesystem;

class WriteListIntoGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const demo::DemoGame demoGame = demo::makeDemoGame();
        // Kept as bytes, so that the backup and the restored file can be compared with it in full.
        original_ = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(dir_.path(), original_, demo::equipmentBytes(demoGame.equipment));
        game_ = std::make_unique<GameExecutable>();
        ASSERT_EQ(readGameExecutable(exe().string(), *game_).outcome, ListLoad::Loaded);
        auto edited = std::make_unique<PurchaseList>(game_->list);
        // This edit makes the packed list differ from the one in the file; without it a write
        // could leave the file's bytes unchanged.
        ASSERT_TRUE(edited->RemoveUnit(4, 0, 0));
        ASSERT_TRUE(packRawList(*edited, raw_));
    }

    fs::path exe() const { return dir_ / "Exe" / "Panzer.exe"; }

    test::TempDir dir_;
    std::string original_;
    std::unique_ptr<GameExecutable> game_;
    RawList raw_{};
};

TEST_F(WriteListIntoGameTest, WritesTheListAndPassesTheCheck) {
    PatchReport report;
    // With no check passed, writeListIntoGame uses its default one.
    ASSERT_EQ(writeListIntoGame(*game_, raw_, report), PatchOutcome::Written) << report.error;
    EXPECT_TRUE(report.backupMade);
    EXPECT_EQ(demo::readBytes(report.backupPath), original_);
    EXPECT_TRUE(readBackMatches(exe().string(), raw_, demo::readBytes(exe())));
    EXPECT_NE(demo::readBytes(exe()), original_);
}

TEST_F(WriteListIntoGameTest, AFailedCheckPutsTheOriginalBack) {
    // The check sees the file damaged after the write, as a faulty disk or
    // another program might leave it.
    std::string seenByCheck;
    const ReadBackCheck damagedOnDisk = [&](const std::string& path, const RawList&,
                                            const std::string& written) {
        seenByCheck = demo::readBytes(path);
        EXPECT_EQ(seenByCheck, written);
        // The file now holds neither the old nor the new bytes, so only a real restore can satisfy
        // the comparison with original_ below.
        demo::writeBytes(path, std::string(1000, 'x'));
        return false;
    };
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report, damagedOnDisk), PatchOutcome::CheckFailed);
    // Proves that the new bytes had reached the file before the check ran.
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only directory";
    const fs::path exeDir = exe().parent_path();
    const ReadBackCheck lockedDirectory = [&](const std::string&, const RawList&,
                                              const std::string&) {
        // The directory is locked only now, after the backup and the write have succeeded, so the
        // restore is the one step that fails: it cannot rename a file into place here.
        fs::permissions(exeDir, fs::perms::owner_write, fs::perm_options::remove);
        return false;
    };
    PatchReport report;
    EXPECT_EQ(writeListIntoGame(*game_, raw_, report, lockedDirectory), PatchOutcome::CheckFailed);
    // Write permission comes back before the remaining checks, since files cannot be deleted from
    // a locked directory. The check above is an EXPECT, so this line runs even if that one fails.
    fs::permissions(exeDir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(report.restored);
    EXPECT_NE(report.error.find("; the original is in " + report.backupPath), std::string::npos)
        << report.error;
    EXPECT_EQ(demo::readBytes(report.backupPath), original_);
#endif
}

} // namespace
} // namespace rivure
