/*
 * Tests how the program finds the game's files from its own path, loads the purchase list out of
 * the executable, and tells the game's files from others. The first tests work on path strings
 * alone. The Installation fixture then lays out a game in a temporary directory with the program's
 * directory beside Exe and Dat, which is the layout the derived paths expect. Its tests cover
 * loading, each way loading fails, and the protection of the game's files under other spellings.
 */
#include "gamefiles/game_locations.h"

#include "platform/file_lookup.h"
#include "platform/own_path.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace rivure {
namespace {

// One row: the program's own path, and the two paths that must be derived from it.
struct PathCase {
    std::string own;
    std::string exe;
    std::string equipment;
};

// The table of Windows paths is path_derivation_test.cpp's.
TEST(DeriveGamePaths, PosixPathsUseTheSlash) {
    // In the last row the backslash is an ordinary character, so "X\Y" is one directory and is
    // dropped whole.
    const std::vector<PathCase> cases{
        {"/home/pg/X/prog", "/home/pg/Exe/Panzer.exe", "/home/pg/Dat/Panzequp.eqp"},
        {"/X/prog", "/Exe/Panzer.exe", "/Dat/Panzequp.eqp"},
        {"/prog", "Exe/Panzer.exe", "Dat/Panzequp.eqp"},
        {"prog", "Exe/Panzer.exe", "Dat/Panzequp.eqp"},
        {"/pg/X\\Y/prog", "/pg/Exe/Panzer.exe", "/pg/Dat/Panzequp.eqp"},
    };
    for (const PathCase& c : cases) {
        const GamePaths paths = deriveGamePaths(c.own, '/');
        EXPECT_EQ(paths.GameExePath, c.exe) << c.own;
        EXPECT_EQ(paths.EquipmentPath, c.equipment) << c.own;
    }
}

// A bundle is recognised by its shape: a named directory ending in .app, then Contents, MacOS and
// the program directly below. Those three levels are removed and the program's name is kept. The
// rows that must stay unchanged each break one part of the shape, such as a bare ".app", a further
// directory, Resources for MacOS, or no program name.
TEST(WithoutAppBundle, TheDirectoryHoldingTheBundleIsTheProgramsOwn) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/Games/PG/RIVURE/RIVUre.app/Contents/MacOS/rivure", "/Games/PG/RIVURE/rivure"},
        {"/RIVUre.app/Contents/MacOS/rivure", "/rivure"},
        {"RIVUre.app/Contents/MacOS/rivure", "rivure"},
        // Not a bundle: the path stands as it is.
        {"/Games/PG/RIVURE/rivure", "/Games/PG/RIVURE/rivure"},
        {"/Games/PG/.app/Contents/MacOS/rivure", "/Games/PG/.app/Contents/MacOS/rivure"},
        {"/Games/X.app/Contents/MacOS/sub/rivure", "/Games/X.app/Contents/MacOS/sub/rivure"},
        {"/Games/X.app/Contents/Resources/rivure", "/Games/X.app/Contents/Resources/rivure"},
        {"/Games/X.app/Contents/MacOS/", "/Games/X.app/Contents/MacOS/"},
        {"", ""},
    };
    for (const auto& [own, outside] : cases)
        EXPECT_EQ(withoutAppBundle(own), outside) << own;
    // The game is then found beside the directory that holds the bundle.
    EXPECT_EQ(
        deriveGamePaths(withoutAppBundle("/Games/PG/RIVURE/RIVUre.app/Contents/MacOS/rivure"), '/')
            .GameExePath,
        "/Games/PG/Exe/Panzer.exe");
}

// A separator is added only where the directory lacks one, so "/games/pg" and "/games/pg/" lead to
// the same place. An empty directory gives a relative path and not one from the root. The
// separator is passed in, so Windows paths can be tested on any system.
TEST(GamePathsIn, NamesTheFilesBelowTheGameDirectory) {
    EXPECT_EQ(gamePathsIn("/games/pg", '/').GameExePath, "/games/pg/Exe/Panzer.exe");
    EXPECT_EQ(gamePathsIn("/games/pg/", '/').EquipmentPath, "/games/pg/Dat/Panzequp.eqp");
    EXPECT_EQ(gamePathsIn(R"(D:\PG)", '\\').GameExePath, R"(D:\PG\Exe\Panzer.exe)");
    EXPECT_EQ(gamePathsIn("", '/').GameExePath, "Exe/Panzer.exe");
}

class Installation : public ::testing::Test {
  protected:
    // The program's file is never created. Just its path is needed, since the game is found from
    // where it would lie.
    std::string program() const { return (dir / "RIVURE" / "rivure").string(); }
    // Writes the game into the temporary directory and makes the program's directory beside it.
    // Tests that need several games in turn write to a directory of their own instead.
    void install(const std::string& executable, const std::string& exeDir = "Exe",
                 const std::string& exeName = "Panzer.exe") {
        demo::writeInstallation(dir.path(), executable, "", exeDir, exeName);
        std::filesystem::create_directories(dir / "RIVURE");
    }
    // Derives the paths and reads in two steps, so that a test sees the exact outcome;
    // LoadPurchaseList tells only success or failure.
    ListLoad load(PurchaseList& list) {
        paths = deriveGamePaths(program());
        return readPurchaseList(paths.GameExePath, raw, list).outcome;
    }

    test::TempDir dir;
    GamePaths paths;
    RawList raw{};
};

// LoadPurchaseList fills in paths itself from the program's location. The demo game's list takes
// up all 451 slots, so the totals are checked at their upper limit before the units of each class
// list are compared.
TEST_F(Installation, LoadsTheGamesListFromTheProgramsOwnLocation) {
    const demo::DemoGame game = demo::makeDemoGame();
    install(demo::executableBytes(game.raw()));
    PurchaseList list;
    ASSERT_TRUE(LoadPurchaseList(program(), paths, raw, list));
    EXPECT_EQ(paths.EquipmentPath, (dir / "Dat" / "Panzequp.eqp").string());
    EXPECT_EQ(list.UsedSlots, 451);
    EXPECT_EQ(list.FreeSlots(), 0);
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            const auto units = list.ClassListUnits(c, k);
            EXPECT_TRUE(std::equal(units.begin(), units.end(), game.lists[c][k].begin(),
                                   game.lists[c][k].end()));
        }
}

// The path asked for is spelled Exe/Panzer.exe throughout, while the disk holds another spelling.
// Where the file system minds case, the lookup has to find the match itself.
TEST_F(Installation, FindsAnInstallationInAnyLetterCase) {
    const demo::DemoGame game = demo::makeDemoGame();
    for (const auto& [exeDir, exeName] : std::vector<std::pair<std::string, std::string>>{
             {"EXE", "PANZER.EXE"}, {"exe", "panzer.exe"}, {"Exe", "PANZER.exe"}}) {
        // A new directory for each spelling, or the game of an earlier round could be found
        // instead.
        test::TempDir here;
        demo::writeInstallation(here.path(), demo::executableBytes(game.raw()), "", exeDir,
                                exeName);
        PurchaseList list;
        EXPECT_EQ(
            readPurchaseList(gamePathsIn(here.path().string()).GameExePath, raw, list).outcome,
            ListLoad::Loaded)
            << exeDir << "/" << exeName;
        EXPECT_EQ(list.UsedSlots, 451);
    }
}

// Whatever goes wrong, the caller's list must come back with no slots used and a table of zeros.
// This matters most for a list that was found but cut short or too long, where some units could
// already have been taken over.
TEST_F(Installation, FailuresLeaveTheTableEmpty) {
    const demo::DemoGame game = demo::makeDemoGame();
    RawList tooLong = game.raw();
    // A class list has 48 entries, so 49 units in a row without an end between them can't fit the
    // first one.
    std::fill(tooLong.begin(), tooLong.begin() + 49, std::int16_t{5});
    const std::string good = demo::executableBytes(game.raw());
    struct Case {
        const char* what;
        std::string executable;
        ListLoad outcome;
    };
    const std::vector<Case> cases{
        {"no marker", std::string(900000, 'a'), ListLoad::MarkerNotFound},
        {"shorter than the window", good.substr(0, 650000), ListLoad::MarkerNotFound},
        {"ends inside the list", good.substr(0, 760000 + 36 + 600), ListLoad::Truncated},
        {"a class list of 49 units", demo::executableBytes(tooLong), ListLoad::DoesNotFit},
    };
    for (const Case& c : cases) {
        test::TempDir here;
        demo::writeInstallation(here.path(), c.executable, "");
        PurchaseList list;
        EXPECT_EQ(
            readPurchaseList(gamePathsIn(here.path().string()).GameExePath, raw, list).outcome,
            c.outcome)
            << c.what;
        EXPECT_EQ(list.UsedSlots, 0) << c.what;
        // Compares the whole table, so a unit left behind in any class would show even with the
        // slot count at 0.
        EXPECT_TRUE(list.PurchaseTable == Table{}) << c.what;
    }
}

// The paths are filled in although loading fails, so the equipment file can still be looked for.
TEST_F(Installation, AMissingExecutableCannotBeOpened) {
    std::filesystem::create_directories(dir / "RIVURE");
    PurchaseList list;
    EXPECT_EQ(load(list), ListLoad::CannotOpen);
    EXPECT_FALSE(LoadPurchaseList(program(), paths, raw, list));
    EXPECT_EQ(paths.EquipmentPath, (dir / "Dat" / "Panzequp.eqp").string());
}

// What counts is which file a path leads to, not how it is written: a way round through ".." and
// another letter case are still the game's executable. The backup beside it is covered as well. A
// new name in Exe isn't, and neither is a directory.
TEST_F(Installation, KnowsTheGamesFilesByAnyName) {
    // The content is no valid list; telling the game's files apart doesn't depend on it.
    install(std::string(1000, 'x'));
    demo::writeBytes(dir / "Exe" / "Panzer.exe.bak", "backup");
    demo::writeBytes(dir / "elsewhere.txt", "mine");
    paths = deriveGamePaths(program());
    struct Case {
        std::filesystem::path target;
        bool gameFile;
    };
    const std::vector<Case> cases{
        {dir / "Exe" / "Panzer.exe", true},
        {dir / "Dat" / "Panzequp.eqp", true},
        {dir / "Exe" / "Panzer.exe.bak", true},
        {dir / "RIVURE" / ".." / "Exe" / "Panzer.exe", true},
#ifndef _WIN32
        {dir / "EXE" / "PANZER.EXE", true},
#endif
        {dir / "elsewhere.txt", false},
        {dir / "Exe" / "new.txt", false},
        {dir / "RIVURE", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(isGameFile(c.target.string(), paths, error), c.gameFile) << c.target;
        // The message names the target when it is a game file and doesn't mention it otherwise.
        EXPECT_EQ(error.find(c.target.string()) != std::string::npos, c.gameFile) << error;
    }
}

// Paths derived without a directory are relative, so they would point into whatever directory is
// current. The test makes that the game's own directory, where such a path would lead to a good
// executable, and expects the load to fail all the same.
TEST_F(Installation, WithoutItsOwnPathTheProgramReadsNoGameFromTheCurrentDirectory) {
    const demo::DemoGame game = demo::makeDemoGame();
    install(demo::executableBytes(game.raw()));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    PurchaseList list;
    const bool loaded = LoadPurchaseList("", paths, raw, list);
    // Goes back before anything is checked, so that later tests don't start in a temporary
    // directory that is about to be removed.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(list.UsedSlots, 0);
}

// The backup's name follows the spelling on disk, not the one asked for: "Panzer.exe" gives
// "PANZER.EXE.bak". That way the backup matches the file it belongs to, whichever spelling the
// caller used.
TEST(BackupPath, TakesTheExecutablesNameAsItsDirectoryListsIt) {
    test::TempDir dir;
    demo::writeBytes(dir / "PANZER.EXE", "x");
    // As a file system that ignores case hands the path over.
    EXPECT_EQ(backupPathOf((dir / "Panzer.exe").string()), (dir / "PANZER.EXE.bak").string());
    EXPECT_EQ(backupPathOf((dir / "PANZER.EXE").string()), (dir / "PANZER.EXE.bak").string());
}

} // namespace
} // namespace rivure
