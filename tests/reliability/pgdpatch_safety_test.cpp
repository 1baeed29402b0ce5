// pgdpatch against itself, other programs, its own backup and inputs that do
// not end: the built program run on generated games.

#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "platform/file_lock.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class PgdpatchSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        original = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(game.path(), original, demo::equipmentBytes(demoGame.equipment));
        exe = game / "Exe" / "Panzer.exe";
    }

    std::unique_ptr<PurchaseList> gameList() const { return test::gameListOf(exe); }

    // The game's list with the first removed units of Germany's infantry gone.
    std::string fileWithout(int removed, const std::string& name) const {
        return test::listFileWithout(exe, demoGame.equipment, removed, work / name);
    }

    test::Outcome patch(const std::vector<std::string>& arguments,
                        const std::optional<std::string>& stdoutPath = std::nullopt) const {
        std::vector<std::string> all{"--game", game.path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return test::runProgram(PGDPATCH_PATH, all, stdoutPath);
    }

    int freeSlots() const { return gameList()->FreeSlots(); }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir work;
    std::string original;
    fs::path exe;
};

// Two runs at once: the second waits for the first and patches what the
// first left, so whichever ran last has its list in the game and the other's
// change is what it saw before.
TEST_F(PgdpatchSafety, TwoRunsAtOnceLoseNothing) {
    const std::string one = fileWithout(1, "one.txt");
    const std::string two = fileWithout(2, "two.txt");
    for (int pair = 0; pair < 10; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        demo::writeBytes(exe, original);
        test::Outcome first;
        test::Outcome second;
        std::thread a([&] { first = patch({one}); });
        std::thread b([&] { second = patch({two}); });
        a.join();
        b.join();
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(second.status, 0) << second.err;
        const int free = freeSlots();
        ASSERT_TRUE(free == 1 || free == 2) << free;
        // The last run saw the other's list as the game's.
        const test::Outcome& last = free == 1 ? first : second;
        const test::Outcome& earlier = free == 1 ? second : first;
        EXPECT_TRUE(
            contains(earlier.out, "Free slots: 0 before, " + std::to_string(3 - free) + " after"))
            << earlier.out;
        EXPECT_TRUE(contains(last.out, "Free slots: " + std::to_string(3 - free) + " before, " +
                                           std::to_string(free) + " after"))
            << last.out;
        EXPECT_EQ(demo::readBytes(game / "Exe" / "Panzer.exe.bak"), original);
        EXPECT_EQ(test::entriesOf(exe.parent_path()),
                  (std::set<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
    }
}

// A run holds the lock (here the test itself): the next one waits briefly,
// then refuses and changes nothing.
TEST_F(PgdpatchSafety, ARunThatFindsTheLockHeldRefusesAndChangesNothing) {
    FileLock::Outcome outcome = FileLock::Outcome::Failed;
    int failure = 0;
    const std::unique_ptr<FileLock> held =
        FileLock::take(lockPathOf(exe.string()), std::chrono::milliseconds(0), outcome, failure);
    ASSERT_NE(held, nullptr) << std::strerror(failure);
    const test::Outcome result = patch({fileWithout(1, "one.txt")});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdpatch: another pgdpatch is patching " + exe.string() +
                              "; try again when it has finished; nothing was changed\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(test::entriesOf(exe.parent_path()),
              (std::set<std::string>{"Panzer.exe", "Panzer.exe.lock"}));
}

// What a killed run leaves (its lock file, a temporary copy of the
// executable) is taken over and cleared by the next run.
TEST_F(PgdpatchSafety, AKilledRunsLeftoversAreClearedByTheNextRun) {
    demo::writeBytes(exe.string() + ".lock", "");
    demo::writeBytes(exe.parent_path() / ".rivure-4242-1-0.tmp", original.substr(0, 500000));
    const test::Outcome result = patch({fileWithout(1, "one.txt")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::entriesOf(exe.parent_path()),
              (std::set<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
}

// Runs killed at any moment leave the executable whole (the original or the
// patched one, never a mix), and the next run leaves nothing behind.
TEST_F(PgdpatchSafety, RunsKilledAtAnyMomentLeaveTheExecutableWholeAndNothingAccumulates) {
    const std::string files[] = {fileWithout(1, "one.txt"), fileWithout(2, "two.txt")};
    std::string patched[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(patch({files[i]}).status, 0);
        patched[i] = demo::readBytes(exe);
    }
    demo::writeBytes(exe, original);
    std::mt19937 random(12345);
    for (int run = 0; run < 40; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(PGDPATCH_PATH, PGDPATCH_PATH, "--game", game.path().c_str(),
                    files[run % 2].c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = demo::readBytes(exe);
        ASSERT_TRUE(now == original || now == patched[0] || now == patched[1])
            << "run " << run << " left a damaged executable";
    }
    ASSERT_EQ(patch({files[0]}).status, 0);
    EXPECT_EQ(demo::readBytes(exe), patched[0]);
    EXPECT_EQ(demo::readBytes(exe.string() + ".bak"), original);
    EXPECT_EQ(test::entriesOf(exe.parent_path()),
              (std::set<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
}

TEST_F(PgdpatchSafety, RestorePutsTheOriginalBackAndSaysSo) {
    ASSERT_EQ(patch({fileWithout(3, "three.txt")}).status, 0);
    ASSERT_NE(demo::readBytes(exe), original);
    const test::Outcome result = patch({"--restore"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Restored " + exe.string() + " from its backup " + exe.string() +
                              ".bak; the backup was kept.\n");
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(test::entriesOf(exe.parent_path()),
              (std::set<std::string>{"Panzer.exe", "Panzer.exe.bak"}));

    demo::writeBytes(exe.string() + ".bak", "a DRAV file\r\nEND\r\n");
    const test::Outcome refused = patch({"--restore"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "cannot put back the backup " + exe.string() + ".bak: "))
        << refused.err;
    EXPECT_EQ(demo::readBytes(exe), original);
}

TEST_F(PgdpatchSafety, AFailedWriteToStandardOutputIsAFailure) {
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        GTEST_SKIP() << "/dev/full is missing or not a character device on this machine";
    const test::Outcome result = patch({"--dry-run", fileWithout(1, "one.txt")}, "/dev/full");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "pgdpatch: cannot write standard output: " +
                              std::string(std::strerror(ENOSPC)) + "\n");
}

// A unit behind a 0 in the game's list is gone once the lists are packed for
// a write: the summary names it as removed.
TEST_F(PgdpatchSafety, AUnitBehindAZeroIsShownAsRemoved) {
    RawList raw = demoGame.raw();
    ASSERT_GT(raw[1], 0);
    const std::int16_t hidden = raw[2];
    ASSERT_GT(hidden, 0);
    raw[1] = 0; // Norway, Infantry: the units from the third on stand behind it
    demo::writeBytes(exe, demo::executableBytes(raw));
    const test::Outcome result = patch({fileWithout(1, "one.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    char number[8];
    std::snprintf(number, sizeof number, "%03d", hidden);
    EXPECT_TRUE(contains(result.out, "Norway, Infantry:\n  removed " + std::string(number)))
        << result.out;
    EXPECT_TRUE(contains(result.out, "(it stood behind a 0 in the game's list)\n")) << result.out;
}

// Inputs without end or of absurd size are refused at once, with a message.
TEST_F(PgdpatchSafety, InputsThatDoNotEndOrAreTooLargeAreRefused) {
    test::Outcome result = patch({"/dev/zero"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "pgdpatch: /dev/zero: line 1: the line is longer than 4096 bytes; no "
                          "line of a DRAV file is\n");

    const std::string list = fileWithout(1, "one.txt");
    fs::remove(exe);
    fs::create_symlink("/dev/zero", exe);
    result = patch({list});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.err, "pgdpatch: cannot read " + exe.string() +
                              ": it is not a regular file; nothing was changed\n");

    fs::remove(exe);
    { std::ofstream(exe, std::ios::binary); }
    fs::resize_file(exe, 3'000'000'000ull); // sparse
    result = patch({list});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.err, "pgdpatch: " + exe.string() +
                              ": the file is larger than 64 MB; a game executable is about 1 "
                              "MB; nothing was changed\n");
    EXPECT_EQ(fs::file_size(exe), 3'000'000'000ull);
}

// The backup pgdpatch would adopt in any letter case is a game file to pgdlist.
TEST_F(PgdpatchSafety, PgdlistRefusesToWriteOverTheBackupInAnyLetterCase) {
    demo::writeBytes(game / "Exe" / "PANZER.EXE.BAK", original);
    for (const std::string name : {"panzer.exe.bak", "Panzer.exe.bak", "PANZER.EXE.BAK"}) {
        const test::Outcome result =
            test::runProgram(PGDLIST_PATH, {"--game", game.path().string(), "-o",
                                            (exe.parent_path() / name).string()});
        EXPECT_EQ(result.status, 3) << name;
        EXPECT_TRUE(contains(result.err, "it is one of the game's files")) << result.err;
    }
    EXPECT_EQ(demo::readBytes(game / "Exe" / "PANZER.EXE.BAK"), original);
}

} // namespace
} // namespace rivure
