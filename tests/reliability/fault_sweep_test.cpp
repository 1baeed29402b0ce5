// Every call of the C library that one pgdpatch run and one pgdlist -o run
// make is failed in turn, one per run: after each, the executable, its backup
// and the target are intact, or the user was told what is where.

#include "tests/support/fault_injection.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <memory>

namespace rivure {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every call in the plain build; under AddressSanitizer, whose start-up makes
// each run some ten times slower, every third, to keep the run short.
#ifdef __SANITIZE_ADDRESS__
constexpr long Every = 3;
#else
constexpr long Every = 1;
#endif

class FaultSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        if (!test::faultInjectionAvailable(reason))
            GTEST_SKIP() << reason;
        original = demo::executableBytes(demoGame.raw());
        equipment = demo::equipmentBytes(demoGame.equipment);
        install();
        drav = test::listFileWithout(exe, demoGame.equipment, 1, work / "one.txt");
        ASSERT_FALSE(HasFailure());
    }

    void install() {
        fs::remove_all(game.path() / "Exe");
        fs::remove_all(game.path() / "Dat");
        demo::writeInstallation(game.path(), original, equipment);
        exe = game / "Exe" / "Panzer.exe";
        backup = exe.string() + ".bak";
    }

    // The temporary files beside the executable or the target that a run
    // must not leave in silence.
    std::set<std::string> leftovers(const fs::path& directory) const {
        std::set<std::string> found;
        for (const std::string& name : test::entriesOf(directory))
            if (name.find(".rivure-") == 0)
                found.insert(name);
        return found;
    }

    test::Outcome run(const std::string& program, const std::vector<std::string>& arguments,
                      const test::Fault& fault) const {
        test::RunOptions options;
        options.environment = test::faultEnvironment(fault);
        options.timeoutSeconds = 10;
        return test::runProgram(program == PGDPATCH_PATH ? test::InjectablePgdpatch
                                                         : test::InjectablePgdlist,
                                arguments, options);
    }

    // How many calls the layer counts in a run without a fault.
    long callsOf(const std::string& program, const std::vector<std::string>& arguments) {
        test::Fault counting;
        counting.log = (work / "calls").string();
        fs::remove(counting.log);
        EXPECT_EQ(run(program, arguments, counting).status, 0);
        return test::loggedCalls(counting.log);
    }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir work;
    std::string original;
    std::string equipment;
    std::string drav;
    fs::path exe;
    std::string backup;
};

TEST_F(FaultSweep, EveryCallOfAPatchFailedInTurn) {
    const std::vector<std::string> arguments{"--game", game.path().string(), drav};
    ASSERT_EQ(test::runProgram(PGDPATCH_PATH, arguments).status, 0);
    const std::string patched = demo::readBytes(exe);
    install();
    const long calls = callsOf(PGDPATCH_PATH, arguments);
    ASSERT_GT(calls, 10);
    for (long nth = 1; nth <= calls; nth += Every) {
        install();
        const test::Outcome result =
            run(PGDPATCH_PATH, arguments, test::failing("any", nth, "EIO", ""));
        SCOPED_TRACE("call " + std::to_string(nth) + ": status " + std::to_string(result.status) +
                     ", " + result.err);
        const std::string now = demo::readBytes(exe);
        const bool hasBackup = fs::exists(backup);
        ASSERT_TRUE(now == original || now == patched) << "a damaged executable";
        if (hasBackup) {
            ASSERT_TRUE(demo::readBytes(backup) == original) << "a damaged backup";
        }
        for (const std::string& name : leftovers(exe.parent_path()))
            EXPECT_TRUE(contains(result.err, name)) << name << " left in silence";
        // A lock file whose removal failed holds nothing: the next run takes it.
        if (fs::exists(exe.string() + ".lock")) {
            EXPECT_EQ(
                test::runProgram(PGDPATCH_PATH, {"--game", game.path().string(), "--dry-run", drav})
                    .status,
                0);
        }
        switch (result.status) {
        case 0:
            EXPECT_TRUE(now == patched);
            EXPECT_TRUE(hasBackup);
            break;
        case 4:
            EXPECT_TRUE(now == original);
            break;
        case 5: // the summary was lost: the game was changed, and the message says so
            EXPECT_TRUE(now == patched);
            break;
        case 1: // a file that cannot be used: nothing is written
            EXPECT_TRUE(now == original);
            break;
        case 3: // not written, unless the message says where the backup is
            if (!contains(result.err, "it is in " + backup)) {
                EXPECT_TRUE(now == original);
            } else {
                EXPECT_TRUE(hasBackup);
            }
            break;
        default:
            ADD_FAILURE() << "unexpected status";
        }
    }
}

TEST_F(FaultSweep, EveryCallOfAListingFailedInTurn) {
    const fs::path target = work / "list.txt";
    const std::vector<std::string> arguments{"--game", game.path().string(), "-o", target.string()};
    ASSERT_EQ(test::runProgram(PGDLIST_PATH, arguments).status, 0);
    const std::string listing = demo::readBytes(target);
    const std::string old = "an older list\r\n";
    demo::writeBytes(target, old);
    const long calls = callsOf(PGDLIST_PATH, arguments);
    ASSERT_GT(calls, 5);
    for (long nth = 1; nth <= calls; nth += Every) {
        demo::writeBytes(target, old);
        const test::Outcome result =
            run(PGDLIST_PATH, arguments, test::failing("any", nth, "EIO", ""));
        SCOPED_TRACE("call " + std::to_string(nth) + ": status " + std::to_string(result.status) +
                     ", " + result.err);
        const std::string now = demo::readBytes(target);
        ASSERT_TRUE(now == old || now == listing) << "a damaged target";
        EXPECT_EQ(leftovers(work.path()), std::set<std::string>{});
        EXPECT_TRUE(demo::readBytes(exe) == original);
        if (result.status == 0) {
            EXPECT_TRUE(now == listing);
        } else {
            EXPECT_TRUE(result.status == 1 || result.status == 3);
            EXPECT_TRUE(contains(result.err, "pgdlist: ")) << "nothing told";
            if (now == listing) {
                EXPECT_TRUE(contains(result.err, "was replaced")) << "replaced, told otherwise";
            }
        }
    }
}

} // namespace
} // namespace rivure
