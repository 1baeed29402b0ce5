/*
 * Runs pgdlist, and in one test pgdpatch as well, as child processes on demo games in temporary
 * directories, and checks exit status, standard output and standard error. The fixture writes a
 * game and copies the program into its RIVURE directory, so a test can start the installed copy,
 * which finds the game from its own place, or the built program with --game. The listing to expect
 * is computed in this process from the same demo data. Tests that damage the game do so on disk,
 * and the table of damages therefore restores the game before each row.
 */
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "tests/support/process.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace rivure {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Runs program with arguments from directory, capturing both streams.
Outcome run(const fs::path& directory, const std::string& program,
            const std::vector<std::string>& arguments) {
    test::RunOptions options;
    // The tests pass a directory that holds no usable game, so a listing that succeeds cannot have
    // come from the working directory.
    options.directory = directory;
    return test::runProgram(program, arguments, options);
}

// The program under test by a full path, also after run() changes directory.
const std::string Program = fs::absolute(PGDLIST_PATH).string();

class Pgdlist : public ::testing::Test {
  protected:
    // Also called by hand in the table of damaged games, so it has to work on a directory that is
    // already filled; that is why the copy below may overwrite.
    void SetUp() override {
        demo::writeInstallation(game.path(), demo::executableBytes(demoGame.raw()),
                                demo::equipmentBytes(demoGame.equipment));
        fs::create_directories(game / "RIVURE");
        installed = (game / "RIVURE" / fs::path(Program).filename()).string();
        fs::copy_file(Program, installed, fs::copy_options::overwrite_existing);
    }

    // Takes the raw values through UnpackRawList, as they would be read from an executable, and
    // formats them with the library's own writer. A change of the listing's format therefore
    // changes both sides, and these tests alone would not notice it.
    std::string expectedListing() const {
        PurchaseList list;
        EXPECT_TRUE(UnpackRawList(demoGame.raw(), list));
        return listTextBytes(list, *test::catalogueOf(demoGame.equipment));
    }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir elsewhere;
    std::string installed;
};

TEST_F(Pgdlist, ListsTheGameItIsInstalledIn) {
    const Outcome result = run(elsewhere.path(), installed, {});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expectedListing());
    EXPECT_EQ(result.err, "");
}

TEST_F(Pgdlist, ListsTheGameNamedWithGameIntoAFile) {
    const std::string output = (elsewhere / "drav.txt").string();
    const Outcome result =
        run(elsewhere.path(), Program, {"--game", game.path().string(), "-o", output});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(demo::readBytes(output), expectedListing());
}

TEST_F(Pgdlist, FindsAnUpperCaseInstallation) {
    test::TempDir upper;
    // Both directories and both file names are in capitals. On a file system that tells letter
    // case apart, the game is found only if the program ignores case when it looks for them.
    demo::writeInstallation(upper.path(), demo::executableBytes(demoGame.raw()),
                            demo::equipmentBytes(demoGame.equipment), "EXE", "PANZER.EXE", "DAT",
                            "PANZEQUP.EQP");
    const Outcome result = run(elsewhere.path(), Program, {"--game", upper.path().string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expectedListing());
}

TEST_F(Pgdlist, NamesTheFileAndTheFaultOfEachUnusableGame) {
    const fs::path exe = game / "Exe" / "Panzer.exe";
    const fs::path eqp = game / "Dat" / "Panzequp.eqp";
    const std::string good = demo::readBytes(exe);
    struct Case {
        const char* what;
        std::function<void()> damage;
        fs::path file;
        std::string says;
    };
    // The cut at 760500 bytes has to fall inside the list: earlier, and the list would not be
    // found at all; later, and it would be complete. The equipment file of 25001 bytes is one byte
    // over the limit named in the message.
    const std::vector<Case> cases{
        {"executable missing", [&] { fs::remove(exe); }, exe, "cannot open"},
        {"no marker", [&] { demo::writeBytes(exe, std::string(900000, 'a')); }, exe,
         "no purchase list found"},
        {"list cut short", [&] { demo::writeBytes(exe, good.substr(0, 760500)); }, exe,
         "ends inside the purchase list"},
        {"list does not fit",
         [&] {
             // Sixty unit numbers in a row without an end value make the first list at least 60
             // units long, which is more than the program accepts.
             RawList raw = demoGame.raw();
             std::fill(raw.begin(), raw.begin() + 60, std::int16_t{3});
             demo::writeBytes(exe, demo::executableBytes(raw));
         },
         exe, "does not fit"},
        {"equipment missing", [&] { fs::remove(eqp); }, eqp, "cannot open"},
        {"equipment too large", [&] { demo::writeBytes(eqp, std::string(25001, 'e')); }, eqp,
         "is 25001 bytes; an equipment file holds at most 25000"},
    };
    for (const Case& c : cases) {
        // The damage of the row before is still on disk, and a removed file would make the next
        // row fail for the wrong reason. So each row starts from a whole game.
        SetUp();
        demo::writeBytes(exe, good);
        demo::writeBytes(eqp, demo::equipmentBytes(demoGame.equipment));
        c.damage();
        const Outcome result = run(elsewhere.path(), Program, {"--game", game.path().string()});
        EXPECT_EQ(result.status, 1) << c.what;
        // A fault in either file must show before any of the listing is written, since a caller
        // may be piping it elsewhere.
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_NE(result.err.find(c.file.string()), std::string::npos)
            << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.what << ": " << result.err;
        // One line feed means one message: no second error follows it, and no usage text, which
        // belongs to bad arguments.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what;
    }
}

// Unpacked where no game is (the directory above holds neither Exe nor Dat),
// each tool says where RIVURE belongs; beside a game that lacks only its
// executable, or with the game named by --game, the message stays as it is.
TEST(ToolsOutsideAGame, SayWhereRivureMustBeUnpacked) {
    const std::string Hint = "unpack RIVURE in the game directory";
    // pgdpatch gets --restore because without a file to apply it would stop at its arguments with
    // status 2 and never look for a game.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tools{
        {Program, {}},
        {fs::absolute(PGDPATCH_PATH).string(), {"--restore"}},
    };
    for (const auto& [program, arguments] : tools) {
        test::TempDir nowhere;
        fs::create_directories(nowhere / "RIVURE");
        const std::string installed = (nowhere / "RIVURE" / fs::path(program).filename()).string();
        fs::copy_file(program, installed);
        Outcome result = run(nowhere.path(), installed, arguments);
        EXPECT_EQ(result.status, 1) << program;
        EXPECT_NE(result.err.find(Hint), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;

        std::vector<std::string> named{"--game", nowhere.path().string()};
        named.insert(named.end(), arguments.begin(), arguments.end());
        result = run(nowhere.path(), installed, named);
        EXPECT_EQ(result.status, 1) << program;
        EXPECT_EQ(result.err.find(Hint), std::string::npos) << result.err;

        // A single one of the game's directories is enough for the place to count as a game, so
        // the missing executable is now the whole fault and the hint would mislead.
        fs::create_directories(nowhere / "DAT");
        result = run(nowhere.path(), installed, arguments);
        EXPECT_EQ(result.status, 1) << program;
        EXPECT_EQ(result.err.find(Hint), std::string::npos) << result.err;
    }
}

TEST_F(Pgdlist, RefusesBadArgumentsWithUsage) {
    // The directories "a" and "b" do not exist, and the built program lies in no game. Status 2
    // rather than 1 shows that the arguments are judged before a game is looked for.
    const std::vector<std::vector<std::string>> bad{
        {"--frobnicate"}, {"-o"}, {"--game"}, {"extra"}, {"--game", "a", "--game", "b"}};
    for (const std::vector<std::string>& arguments : bad) {
        const Outcome result = run(elsewhere.path(), Program, arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        EXPECT_NE(result.err.find("usage: pgdlist"), std::string::npos) << arguments.front();
    }
    const Outcome help = run(elsewhere.path(), Program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

TEST_F(Pgdlist, AnOutputThatCannotBeWrittenExitsWith3) {
    // The parent directory does not exist, and pgdlist is expected to fail rather than create it.
    // Status 3 keeps an output that cannot be written apart from a game that cannot be read, which
    // is 1.
    const std::string output = (elsewhere / "missing dir" / "drav.txt").string();
    const Outcome result = run(elsewhere.path(), installed, {"-o", output});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find(output), std::string::npos) << result.err;
}

TEST_F(Pgdlist, RefusesToWriteOverTheGamesOwnFiles) {
    const fs::path exe = game / "Exe" / "Panzer.exe";
    const std::string before = demo::readBytes(exe);
    const Outcome result = run(elsewhere.path(), installed, {"-o", exe.string()});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("one of the game's files"), std::string::npos) << result.err;
    // The refusal has to come before the output is opened, because opening it for writing would
    // already have emptied the executable.
    EXPECT_EQ(demo::readBytes(exe), before);
}

} // namespace
} // namespace rivure
