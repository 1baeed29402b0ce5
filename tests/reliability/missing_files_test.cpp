// A game file that is missing in every letter case, only near-named, or
// present in two letter cases (which one is meant cannot be told) is reported
// as missing, and nothing is created in the game's directories.

#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace rivure {
namespace {

namespace fs = std::filesystem;

// Runs pgdlist on generated games whose executable or equipment file has been damaged, and checks
// that the file is reported as one that cannot be opened. Each row of the table pairs a damage
// with the path the message must name. The test writes a game with upper-case names, applies the
// damage, records the entries of the directories below the game, runs the program and compares the
// entries again. The damage has to come before the record, or its own changes would count as the
// program's.
struct Damage {
    const char* name;
    const char* missing; // the file reported, below the game directory as written
    std::function<void(const fs::path& exeDir, const fs::path& datDir)> apply;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage Damages[] = {
    {"ExecutableInNoCase", "Exe/Panzer.exe",
     [](const fs::path& exe, const fs::path&) { fs::remove(exe / "PANZER.EXE"); }},
    {"ExecutableNearNamedOnly", "Exe/Panzer.exe",
     [](const fs::path& exe, const fs::path&) {
         // One name is a letter short and the other has the full name as its prefix, so a match on
         // part of a name would wrongly succeed.
         fs::rename(exe / "PANZER.EXE", exe / "PANZER.EX");
         demo::writeBytes(exe / "Panzer.exe.bak", "x");
     }},
    {"ExecutableInTwoCases", "Exe/Panzer.exe",
     [](const fs::path& exe, const fs::path&) {
         // Neither spelling equals the reported Panzer.exe, so no exact match can settle the
         // choice.
         fs::copy_file(exe / "PANZER.EXE", exe / "panzer.exe");
     }},
    {"ExecutableIsADirectory", "Exe/Panzer.exe",
     [](const fs::path& exe, const fs::path&) {
         // The file goes first, so that the directory is the only entry matching the name without
         // regard to case.
         fs::remove(exe / "PANZER.EXE");
         fs::create_directory(exe / "panzer.EXE");
     }},
    {"ExeDirectoryInTwoCases", "Exe/Panzer.exe",
     [](const fs::path& exe, const fs::path&) { fs::copy(exe, exe.parent_path() / "exe"); }},
    {"EquipmentInNoCase", "Dat/Panzequp.eqp",
     [](const fs::path&, const fs::path& dat) { fs::remove(dat / "PANZEQUP.EQP"); }},
    {"EquipmentInTwoCases", "Dat/Panzequp.eqp",
     [](const fs::path&, const fs::path& dat) {
         fs::copy_file(dat / "PANZEQUP.EQP", dat / "PanzEqup.Eqp");
     }},
};

class MissingGameFile : public ::testing::TestWithParam<Damage> {};

TEST_P(MissingGameFile, IsReportedAsMissingAndNothingIsCreated) {
    const demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    demo::writeInstallation(game.path(), demo::executableBytes(demoGame.raw()),
                            demo::equipmentBytes(demoGame.equipment), "EXE", "PANZER.EXE", "DAT",
                            "PANZEQUP.EQP");
    GetParam().apply(game / "EXE", game / "DAT");
    std::map<fs::path, std::set<std::string>> before;
    for (const auto& entry : fs::recursive_directory_iterator(game.path()))
        if (entry.is_directory())
            before[entry.path()] = test::entriesOf(entry.path());

    const test::Outcome result = test::runProgram(PGDLIST_PATH, {"--game", game.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // rfind with position 0 tests for a prefix: the path must be spelled as in the table, while
    // the system's reason after the colon is left open.
    EXPECT_EQ(
        result.err.rfind("pgdlist: cannot open " + (game / GetParam().missing).string() + ": ", 0),
        0u)
        << result.err;
    for (const auto& [directory, entries] : before)
        EXPECT_EQ(test::entriesOf(directory), entries) << directory;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingGameFile, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rivure
