// A whole editing session never writes, renames or locks the game's files,
// and leaves nothing new in the game's Exe and Dat directories.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "model/purchase_table.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

// A snapshot of what a write, a replacement or a chmod would alter. Access time is left out,
// because merely reading the file may move it.
struct FileState {
    std::string bytes;
    // A file replaced by rename gets another inode, even when its bytes are the same.
    ino_t inode = 0;
    mode_t mode = 0;
    timespec modified{};
    // Programs cannot set this time to a value they choose, so it shows a write whose modification
    // time was put back afterwards.
    timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileState stateOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return {demo::readBytes(file), info.st_ino, info.st_mode, info.st_mtim, info.st_ctim};
}

// The checks are not fatal, so one call reports every difference it finds.
void expectSame(const FileState& now, const FileState& before, const fs::path& file) {
    EXPECT_EQ(now.bytes, before.bytes) << file << " changed its bytes";
    EXPECT_EQ(now.inode, before.inode) << file << " was replaced";
    EXPECT_EQ(now.mode, before.mode) << file;
    // The times are compared here and not by EXPECT_EQ, because lookup from inside GoogleTest
    // would not find the operator== of this namespace.
    EXPECT_TRUE(now.modified == before.modified) << file << " has a new modification time";
    EXPECT_TRUE(now.changed == before.changed) << file << " has a new status change time";
}

// No lock of any process on the file (the kernel's list of file locks).
bool unlocked(const fs::path& file) {
    struct stat info {};
    // A file that cannot be examined counts as locked, so the check fails instead of passing
    // unseen.
    if (::stat(file.c_str(), &info) != 0)
        return false;
    // /proc/locks names a file as major:minor:inode and a space. With the colon and the space,
    // inode 1234 is looked for as ":1234 " and does not match 51234 or 12345.
    const std::string inode = std::string(":").append(std::to_string(info.st_ino)).append(" ");
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(inode) != std::string::npos)
            return false;
    return true;
}

struct Layout {
    const char* exeDir;
    const char* exeName;
    const char* datDir;
    const char* eqpName;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Layout's namespace.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.exeDir << "/" << layout.exeName << ", " << layout.datDir << "/"
         << layout.eqpName;
}

class GameUntouched : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        const Layout& layout = GetParam();
        demo::writeInstallation(game.path(), demo::executableBytes(demoGame.raw()),
                                demo::equipmentBytes(demoGame.equipment), layout.exeDir,
                                layout.exeName, layout.datDir, layout.eqpName);
        exe = game / layout.exeDir / layout.exeName;
        eqp = game / layout.datDir / layout.eqpName;
        // Times in the past, to the nanosecond, so that any write shows.
        const timespec past[2] = {{978307200, 123456789}, {978307200, 987654321}};
        // The array holds the access time first, then the modification time. The call itself moves
        // the status change time, so it must come before the snapshots.
        ASSERT_EQ(::utimensat(AT_FDCWD, exe.c_str(), past, 0), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, eqp.c_str(), past, 0), 0);
        // This directory lies beside Exe and Dat, so files made in it do not show in their
        // listings.
        fs::create_directories(game / "RIVURE");
        pgdlist = (game / "RIVURE" / "pgdlist").string();
        fs::copy_file(PGDLIST_PATH, pgdlist);

        // Taken last, once the set-up has stopped touching the files and directories.
        exeBefore = stateOf(exe);
        eqpBefore = stateOf(eqp);
        exeDirBefore = test::entriesOf(exe.parent_path());
        datDirBefore = test::entriesOf(eqp.parent_path());
    }

    // Compares with the snapshots of SetUp, not with the previous check, so a change shows in
    // later checks too; the first failing trace names the stage that made it.
    void expectGameUntouched(const std::string& after) {
        SCOPED_TRACE(after);
        expectSame(stateOf(exe), exeBefore, exe);
        expectSame(stateOf(eqp), eqpBefore, eqp);
        EXPECT_TRUE(unlocked(exe)) << exe << " is locked";
        EXPECT_TRUE(unlocked(eqp)) << eqp << " is locked";
        EXPECT_EQ(test::entriesOf(exe.parent_path()), exeDirBefore);
        EXPECT_EQ(test::entriesOf(eqp.parent_path()), datDirBefore);
    }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir outside;
    fs::path exe;
    fs::path eqp;
    std::string pgdlist;
    FileState exeBefore;
    FileState eqpBefore;
    std::set<std::string> exeDirBefore;
    std::set<std::string> datDirBefore;
};

TEST_P(GameUntouched, ByAnEditingSession) {
    // The start-up load, from a program installed in GAME/RIVURE.
    GamePaths paths;
    // The load fills paths and list, which the later stages use, so its failure ends the test.
    RawList raw{};
    auto list = std::make_unique<PurchaseList>();
    ASSERT_TRUE(LoadPurchaseList((game / "RIVURE" / "rivure").string(), paths, raw, *list));
    expectGameUntouched("the purchase list load");
    auto catalogue = std::make_unique<EquipmentCatalogue>();
    ASSERT_EQ(loadEquipmentFile(paths.EquipmentPath, *catalogue).outcome, EquipmentLoad::Loaded);
    expectGameUntouched("the equipment load");

    // Editing: remove units from several lists, then add units of the class.
    std::array<std::int32_t, AvailUnitEntries> AvailUnit{};
    int edits = 0;
    for (int country = 0; country < CountryCount; country += 3) {
        for (int classIndex = 0; classIndex < ClassCount; classIndex += 2) {
            // An empty list has no unit at index 0 to remove.
            if (list->ClassListUnits(country, classIndex).empty())
                continue;
            // The removal frees the slot that AddUnit then takes, so each round leaves the number
            // of units as it was.
            ASSERT_TRUE(list->RemoveUnit(country, classIndex, 0));
            const int rows = catalogue->unitsOfClass(classIndex, AvailUnit);
            // With no rows, the index rows - 1 below would be -1.
            ASSERT_GT(rows, 0);
            EXPECT_TRUE(list->AddUnit(country, classIndex, AvailUnit[rows - 1]));
            ++edits;
        }
    }
    // Guards against a loop that skipped nearly every list and so tested no editing.
    ASSERT_GE(edits, 10);
    EXPECT_FALSE(list->AddUnit(0, 0, AvailUnit[0])); // all slots in use again
    EXPECT_FALSE(list->RemoveUnit(0, 0, -1));
    expectGameUntouched("editing");

    // Writing, beside the editor and outside the game, twice each.
    std::string error;
    for (const fs::path& target : {game / "RIVURE" / "DRAV.TXT", outside / "drav.txt"}) {
        // The first pass creates the file, the second writes over an existing one.
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(writeListFile(target.string(), *list, *catalogue, error)) << error;
            EXPECT_EQ(demo::readBytes(target), listTextBytes(*list, *catalogue));
            expectGameUntouched("writing " + target.string());
        }
    }

    // pgdlist installed beside the editor, and pointed at the game from outside.
    const std::string fromGame = (game / "RIVURE" / "list.txt").string();
    // Without --game, the copy has to find the game from where it is installed. The file it writes
    // is then the expected text for the run to standard output.
    EXPECT_EQ(test::runProgram(pgdlist, {"-o", fromGame}).status, 0);
    const test::Outcome toStdout = test::runProgram(pgdlist, {});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, demo::readBytes(fromGame));
    EXPECT_EQ(test::runProgram(PGDLIST_PATH, {"--game", game.path().string(), "-o",
                                              (outside / "list.txt").string()})
                  .status,
              0);
    // One check covers all three runs, so its trace does not tell which of them touched the game.
    expectGameUntouched("pgdlist");
}

INSTANTIATE_TEST_SUITE_P(LetterCases, GameUntouched,
                         ::testing::Values(Layout{"Exe", "Panzer.exe", "Dat", "Panzequp.eqp"},
                                           Layout{"EXE", "PANZER.EXE", "DAT", "PANZEQUP.EQP"},
                                           Layout{"exe", "panzer.exe", "dat", "panzequp.eqp"}),
                         [](const auto& info) {
                             // Gives names such as Exe_Dat and EXE_DAT; GoogleTest requires them
                             // to be unique and made of letters, digits and underscores.
                             return std::string(info.param.exeDir) + "_" + info.param.datDir;
                         });

} // namespace
} // namespace rivure
