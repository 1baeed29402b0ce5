// pgdpatch and pgdlist end to end, on made-up games.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"
#include "platform/byte_stream.h"
#include "rivure_version.h"
#include "tests/support/process.h"
#ifndef _WIN32
#include "tests/support/file_system.h"
#endif
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rivure {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// The programs under test by full paths.
const std::string PatcherPath = fs::absolute(PGDPATCH_PATH).string();
// run() also compares with this path to tell pgdlist from pgdpatch.
const std::string ListerPath = fs::absolute(PGDLIST_PATH).string();

// Runs program with arguments, capturing both streams. fileSizeLimit, when
// given, limits the size of every file the program writes (a disk that is
// full for it); POSIX only. input, when given, is the file read as standard
// input.
Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            std::optional<std::uint64_t> fileSizeLimit = std::nullopt,
            const std::optional<std::string>& input = std::nullopt) {
    test::RunOptions options;
    // Without a limit the member keeps the default that RunOptions gives it.
    if (fileSizeLimit)
        options.fileSizeLimit = static_cast<long>(*fileSizeLimit);
    options.stdinPath = input;
    Outcome outcome = test::runProgram(program, arguments, options);
#ifdef _WIN32
    // Messages are written in text mode, each line end as CR LF; only
    // pgdlist's listing is bytes as they stand.
    const auto lineFeeds = [](std::string& text) {
        // Erasing the CR leaves the LF at the same index, so the search goes on from there:
        // "a\r\nb" becomes "a\nb". A CR with no LF behind it stays.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos;
             at = text.find("\r\n", at))
            text.erase(at, 1);
    };
    // pgdlist's output is left alone so that a listing can be compared byte by byte. Its help and
    // version text therefore keeps CR LF on Windows, and tests of that text have to allow both.
    if (program != ListerPath)
        lineFeeds(outcome.out);
    lineFeeds(outcome.err);
#endif
    return outcome;
}

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
// A constant rather than a macro, so that the branches for Windows are compiled, and kept
// compiling, on other systems too.
constexpr bool OnWindows = false;
#endif

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Directory iteration has no fixed order, hence the sort. Tests compare the result with the full
// list of names to show that no lock file, half-written copy or unexpected backup stays beside the
// executable.
std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The members original and exe describe the game installed last, and patch(), listing() and
// gameList() all work on exe. A test that calls install() for another directory thereby moves all
// of them there.
class Pgdpatch : public ::testing::Test {
  protected:
    void SetUp() override { install(game.path()); }

    // Sets original from demoGame as it is now, so it holds the executable's bytes before any
    // patch. A test that changes the executable by other means has to update original itself.
    void install(const fs::path& where, const std::string& exeDir = "Exe",
                 const std::string& exeName = "Panzer.exe") {
        original = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(where, original, demo::equipmentBytes(demoGame.equipment), exeDir,
                                exeName);
        exe = where / exeDir / exeName;
    }

    std::unique_ptr<EquipmentCatalogue> catalogue() const {
        return test::catalogueOf(demoGame.equipment);
    }

    // The game's list as the editor reads it.
    std::unique_ptr<PurchaseList> gameList() const { return test::gameListOf(exe); }

    // Writes the file into work, apart from the game, so that it does not appear among the names
    // beside the executable. A function that returns a value cannot use ASSERT_TRUE, so after a
    // failed write the test goes on and fails again later.
    std::string fileOf(const PurchaseList& list, const std::string& name) const {
        const std::string path = (work / name).string();
        std::string error;
        EXPECT_TRUE(writeListFile(path, list, *catalogue(), error)) << error;
        return path;
    }

    Outcome patch(const std::vector<std::string>& arguments,
                  std::optional<std::uint64_t> fileSizeLimit = std::nullopt) const {
        // The game directory is two levels above the executable: for <game>/Exe/Panzer.exe it is
        // <game>. The option goes in front, so that a "--" among the arguments cannot turn it into
        // an operand.
        std::vector<std::string> all{"--game", exe.parent_path().parent_path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(PatcherPath, all, fileSizeLimit);
    }

    std::string listing() const {
        const Outcome result =
            run(ListerPath, {"--game", exe.parent_path().parent_path().string()});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // Every byte outside the list's 1238 bytes is the original's.
    void expectOnlyTheListChanged() const {
        const std::string now = demo::readBytes(exe);
        // Equal sizes are needed first: the parts behind the list are compared by offset, and a
        // difference in length would only show up there as a confusing mismatch.
        ASSERT_EQ(now.size(), original.size());
        MemoryStream stream(
            std::span(reinterpret_cast<const unsigned char*>(original.data()), original.size()));
        // The list is looked for in the original bytes, so the place to compare does not depend on
        // what pgdpatch wrote. An offset of 0 stands for not found.
        const auto offset = static_cast<std::size_t>(FindListOffset(stream));
        ASSERT_NE(offset, 0u);
        EXPECT_EQ(now.substr(0, offset), original.substr(0, offset));
        // RawListLength counts 16-bit values: 619 of them, for 451 units and one end value for
        // each of the 14 times 12 lists, take 1238 bytes.
        EXPECT_EQ(now.substr(offset + 2 * RawListLength),
                  original.substr(offset + 2 * RawListLength));
        // Fails if nothing was changed at all, so tests of a patch without effect compare the
        // bytes with original themselves.
        EXPECT_NE(now, original);
    }

    // An edit as the editor's Add and Remove handlers make it: Norway loses
    // its first infantry unit and gets Germany's first tank.
    std::unique_ptr<PurchaseList> editedList() const {
        auto list = gameList();
        // Countries and classes are indices from 0: Norway is 0 and Germany 4, Infantry 0 and Tank
        // 1. The demo game has no free slot, so the removal has to come before the addition, or
        // there would be no room for the tank.
        const std::int32_t tank = list->ClassListUnits(4, 1)[0];
        EXPECT_TRUE(list->RemoveUnit(0, 0, 0));
        EXPECT_TRUE(list->AddUnit(0, 1, tank));
        return list;
    }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir work;
    std::string original;
    fs::path exe;
};

TEST_F(Pgdpatch, ApplyingPgdlistOutputLeavesTheExecutableByteIdentical) {
    const std::string path = (work / "current.txt").string();
    // The file is written by pgdlist itself, so the test covers the whole way from the executable
    // to text and back.
    ASSERT_EQ(run(ListerPath, {"--game", game.path().string(), "-o", path}).status, 0);
    const Outcome result = patch({path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(contains(result.out, "Nothing to change")) << result.out;
    EXPECT_EQ(demo::readBytes(exe), original);
    // With nothing to change there is nothing to save, so no backup is made either.
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});
}

TEST_F(Pgdpatch, AListThatReadsTheSameIsNotRewrittenEvenIfItsRawValuesDiffer) {
    // End values other than -1, a 0 that hides the unit behind it, and a
    // leftover value behind the last list: all read as the editor reads them.
    demoGame.lists[13][11].pop_back();
    // With one unit gone the list needs 450 units and 168 end values, 618 of the 619 places. The
    // last place is therefore spare, and the 123 put there belongs to no list.
    RawList raw = demoGame.raw();
    for (std::int16_t& value : raw)
        if (value == -1)
            value = -7;
    raw[RawListLength - 1] = 123;
    // The second value has to be a unit, so that the 0 written over it falls inside Norway's first
    // list and not on its end value.
    ASSERT_GT(raw[1], 0);
    raw[1] = 0;
    // Both the file and original get the altered values. The comparison at the end then shows that
    // pgdpatch did not tidy them up, though its own way of writing the same list would differ.
    original = demo::executableBytes(raw);
    demo::writeBytes(exe, original);
    const std::string path = (work / "current.txt").string();
    ASSERT_EQ(run(ListerPath, {"--game", game.path().string(), "-o", path}).status, 0);
    const Outcome result = patch({path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
}

TEST_F(Pgdpatch, AnEditMadeInTheEditorShowsUpInTheNextListing) {
    const auto edited = editedList();
    const std::string path = fileOf(*edited, "edited.txt");
    const Outcome result = patch({path});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The file came from the library's writer in this process and the listing comes from pgdlist
    // reading the patched executable, so equal bytes mean that the edit survived both programs.
    EXPECT_EQ(listing(), demo::readBytes(path));
    expectOnlyTheListChanged();
    EXPECT_EQ(demo::readBytes(exe.string() + ".bak"), original);
    EXPECT_TRUE(contains(result.out, "Checked:")) << result.out;
}

TEST_F(Pgdpatch, AHandEditShowsUpInTheNextListing) {
    // LF line ends, no zero-filling, a name left as it was, one unit line
    // removed: the file as a text editor might leave it.
    const std::string crlf = listing();
    std::string text;
    // A CR is dropped only in front of an LF; the test of the length comes first, so that a CR at
    // the very end is kept without looking past it.
    for (std::size_t i = 0; i < crlf.size(); ++i)
        if (crlf[i] != '\r' || i + 1 == crlf.size() || crlf[i + 1] != '\n')
            text += crlf[i];
    // The same edits are made twice, on this list by calls and on the text by hand, and the two
    // results are compared at the end.
    auto expected = gameList();
    const std::int32_t first = expected->ClassListUnits(2, 3)[0]; // Italy's first anti-tank unit
    const std::int32_t second = expected->ClassListUnits(2, 3)[1];
    char line[32];
    // Builds the start of a unit line, "     007 " for unit 7. The search starts at Italy's
    // heading because the same unit may stand in the list of an earlier country.
    std::snprintf(line, sizeof line, "     %03d ", static_cast<int>(first));
    const std::size_t at = text.find(line, text.find("\nItaly\n"));
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at);
    // Takes the line end along, so that no empty line is left in the list.
    text.erase(at, end + 1 - at); // first removed
    // A line just above the Anti-Tank heading is the last one of the Recon list. The number is
    // written without leading zeros, and the unit also stays in its own list, so it now appears
    // twice. The place is looked up again because the erasure moved the text.
    text.insert(text.find("  Anti-Tank \n", text.find("\nItaly\n")),
                "     " + std::to_string(second) + " same unit twice\n");
    text.pop_back(); // no line end after END
    EXPECT_TRUE(expected->RemoveUnit(2, 3, 0));
    EXPECT_TRUE(expected->AddUnit(2, 2, second)); // the Recon list, above the Anti-Tank heading
    const std::string path = (work / "hand.txt").string();
    demo::writeBytes(path, text);

    const Outcome result = patch({path});
    ASSERT_EQ(result.status, 0) << result.err;
    // A unit of the wrong class under its heading, and a name that is not the catalogue's.
    EXPECT_TRUE(contains(result.err, "warning: " + path + ": line")) << result.err;
    // Doubtful lines are warned about and applied all the same: the status was 0 above.
    EXPECT_TRUE(contains(result.err, "not Recon (code 2)")) << result.err;
    EXPECT_TRUE(contains(result.err, "in the equipment catalogue, not \"same unit twice\""))
        << result.err;
    // The made-up name is gone from the listing. The executable holds unit numbers only, and
    // pgdlist takes the names from the equipment file.
    EXPECT_EQ(listing(), listTextBytes(*expected, *catalogue()));
    expectOnlyTheListChanged();
}

TEST_F(Pgdpatch, ADryRunChangesNothingAndShowsWhatWouldChange) {
    const auto before = gameList();
    const std::int32_t removed = before->ClassListUnits(0, 0)[0];
    const std::int32_t added = before->ClassListUnits(4, 1)[0];
    auto edited = editedList();
    edited->RemoveUnit(13, 11, 0); // Greece gives up a transport: one slot free
    const std::string path = fileOf(*edited, "edited.txt");

    const Outcome result = patch({"--dry-run", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});
    // Formats a unit as the summary does, for example "007 " and then the name. catalogue()
    // returns a temporary, so the name is copied into a string while the catalogue still exists.
    const auto name = [&](std::int32_t unit) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d ", static_cast<int>(unit));
        return number + std::string(catalogue()->UnitName(unit));
    };
    EXPECT_TRUE(contains(result.out, "Norway, Infantry:\n  removed " + name(removed) + "\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "Norway, Tank:\n  added   " + name(added) + "\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "Greece, Transport:\n  removed ")) << result.out;
    // Norway was given a tank that Germany has too; Germany's own list is unchanged, so the
    // summary must not mention it.
    EXPECT_FALSE(contains(result.out, "Germany")) << result.out;
    EXPECT_TRUE(contains(result.out, "Free slots: 0 before, 1 after")) << result.out;
    EXPECT_TRUE(contains(result.out, "nothing was changed")) << result.out;

    // The same summary after a real write.
    const Outcome applied = patch({path});
    ASSERT_EQ(applied.status, 0) << applied.err;
    // Cuts out the part that both runs share: from the second line up to and including the line
    // with "Free slots". The first line and the closing lines differ, since one run only reports
    // what the other has done.
    const auto summary = [](const std::string& out) {
        const std::size_t from = out.find('\n') + 1;
        return out.substr(from, out.find('\n', out.find("Free slots")) + 1 - from);
    };
    EXPECT_EQ(summary(applied.out), summary(result.out)) << applied.out;
}

TEST_F(Pgdpatch, ARefusedFileNamesItsLineAndChangesNothing) {
    std::string text = demo::readBytes(fileOf(*gameList(), "list.txt"));
    // The two spaces in the pattern keep it from matching "  Anti-Tank ", and the first match is
    // Norway's heading. Its length is 9: two spaces, four letters, a space, CR and LF.
    const std::size_t tank = text.find("  Tank \r\n");
    text.erase(tank, 9);
    const std::string path = (work / "broken.txt").string();
    demo::writeBytes(path, text);
    // Norway's tanks now stand under Infantry; the Recon heading is the first
    // line out of place.
    const auto recon = static_cast<std::ptrdiff_t>(text.find("  Recon \r\n"));
    // Lines are counted from 1, so the number is one more than the line feeds in front of the
    // heading.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + recon, '\n'));

    const Outcome result = patch({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The whole of standard error is compared, so a second message or a usage text would fail here
    // as well.
    EXPECT_EQ(result.err,
              "pgdpatch: " + path + ": line " + std::to_string(line) +
                  ": expected a unit line or the heading \"Tank\", found \"  Recon\"\n");
    EXPECT_EQ(demo::readBytes(exe), original);

    // More than 451 units: one more in Greece's last list.
    text = demo::readBytes(fileOf(*gameList(), "list.txt"));
    // The last "END" closes the file, so the new line joins the last list, Greece's Transport, and
    // makes 452 units. The line has no name, but it is the count that is refused.
    text.insert(text.rfind("END"), "     001\r\n");
    demo::writeBytes(path, text);
    const Outcome tooMany = patch({path});
    EXPECT_EQ(tooMany.status, 1);
    EXPECT_TRUE(contains(tooMany.err, "at most 451 units")) << tooMany.err;

    EXPECT_EQ(patch({(work / "missing.txt").string()}).status, 1);
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});
}

TEST_F(Pgdpatch, BadUsageExitsWith2) {
    // These go through run() because patch() would add a --game of its own. No game is named and
    // a.txt does not exist, so status 2 also shows that the arguments are judged before any file
    // is opened.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"--frobnicate", "x.txt"}, {"a.txt", "b.txt"}, {"--game"}}) {
        // The message prints the number of arguments, as the first row has no first argument to
        // show.
        const Outcome result = run(PatcherPath, arguments);
        EXPECT_EQ(result.status, 2) << arguments.size();
        EXPECT_TRUE(contains(result.err, "usage: pgdpatch")) << result.err;
    }
    const Outcome help = run(PatcherPath, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"rivure", "pgdpatch --dry-run", "pgdlist", "Exit status", ".bak"})
        EXPECT_TRUE(contains(help.out, part)) << part;
}

// The command-line manners, the same in both tools.
TEST_F(Pgdpatch, BothToolsHaveTheSameManners) {
    const std::string gameDir = game.path().string();
    const std::string file = fileOf(*gameList(), "list.txt");
    struct Tool {
        std::string path;
        std::string name;
        // What the tool needs to get past its arguments: pgdlist nothing, pgdpatch a file.
        std::vector<std::string> operands;
    };
    for (const Tool& tool :
         {Tool{ListerPath, "pgdlist", {}}, Tool{PatcherPath, "pgdpatch", {file}}}) {
        SCOPED_TRACE(tool.name);
        // The operands go last, so in the call that ends with "--" the file stands behind it and
        // must still be taken as an operand.
        const auto runWith = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.end(), tool.operands.begin(), tool.operands.end());
            return run(tool.path, arguments);
        };
        Outcome result = run(tool.path, {"--version"});
        EXPECT_EQ(result.status, 0);
        // pgdlist's text other than its listing ends its lines as Windows does.
        const std::string version = tool.name + " (RIVUre) " RIVURE_VERSION;
        const std::string licence = RIVURE_LICENCE_LINE;
        EXPECT_TRUE(result.out == version + "\n" + licence + "\n" ||
                    (OnWindows && result.out == version + "\r\n" + licence + "\r\n"))
            << result.out;
        for (const char* help : {"--help", "-h"}) {
            result = run(tool.path, {help});
            EXPECT_EQ(result.status, 0) << help;
            for (const char* part : {"usage: ", "--game DIR", "\n  --  ",
                                     "Exit status:", "\"Reporting a fault\" in RIVUre's README"})
                EXPECT_TRUE(contains(result.out, part)) << help << ": " << part;
            // The game's files as the system writes their paths.
            EXPECT_TRUE(contains(result.out, OnWindows ? "Exe\\Panzer.exe" : "Exe/Panzer.exe"))
                << result.out;
        }
        if (OnWindows) {
            // Windows' own ways of asking for help; its switches are options.
            for (const char* help : {"-?", "/?"}) {
                result = run(tool.path, {help});
                EXPECT_EQ(result.status, 0) << help;
                EXPECT_TRUE(contains(result.out, "Exit status:")) << help;
            }
            result = runWith({"/h"});
            EXPECT_EQ(result.status, 2);
            EXPECT_TRUE(contains(result.err, "unknown option /h")) << result.err;
        }

        // The file holds the game's own list, so pgdpatch finds nothing to change. That is why the
        // runs in this loop can share one game, and why the two spellings can be expected to print
        // the same.
        const Outcome spaced = runWith({"--game", gameDir});
        EXPECT_EQ(spaced.status, 0) << spaced.err;
        const Outcome joined = runWith({"--game=" + gameDir});
        EXPECT_EQ(joined.status, 0) << joined.err;
        EXPECT_EQ(joined.out, spaced.out);
        result = runWith({"--game", gameDir, "--"});
        EXPECT_EQ(result.status, 0) << result.err;

        // Giving the same directory twice is refused too; the values are not compared.
        result = runWith({"--game", gameDir, "--game=" + gameDir});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(contains(result.err, "--game is given more than once")) << result.err;
        EXPECT_TRUE(contains(result.err, "usage: " + tool.name)) << result.err;
        result = runWith({"--frobnicate"});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(contains(result.err, "unknown option --frobnicate")) << result.err;

        // The same fault, the same status: a game without its executable.
        result = runWith({"--game", (work / "nowhere").string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.err, "cannot open")) << result.err;
    }
}

// Every status but 0 is told: also help and version text that cannot be written.
TEST_F(Pgdpatch, HelpAndVersionToAFullStandardOutputSaySo) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#else
    struct stat full {};
    // Writes to the device /dev/full fail with ENOSPC. An ordinary file of that name would simply
    // take the text, and the test would blame the programs.
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        GTEST_SKIP() << "/dev/full is missing or not a character device on this machine";
    for (const auto& [program, name] :
         {std::pair{ListerPath, "pgdlist"}, std::pair{PatcherPath, "pgdpatch"}})
        for (const char* option : {"--help", "--version"}) {
            // The fixture's run() has no parameter for the file that takes standard output, so the
            // options are filled in here.
            test::RunOptions options;
            options.stdoutPath = "/dev/full";
            const Outcome result = test::runProgram(program, {option}, options);
            EXPECT_EQ(result.status, 3) << name << " " << option;
            EXPECT_EQ(result.err, std::string(name) + ": cannot write standard output: " +
                                      std::strerror(ENOSPC) + "\n")
                << option;
        }
#endif
}

TEST_F(Pgdpatch, PgdlistWritesStandardOutputForADash) {
    const std::string path = (work / "list.txt").string();
    ASSERT_EQ(run(ListerPath, {"--game", game.path().string(), "-o", path}).status, 0);
    // The value joined to the option, as well.
    const std::string joined = (work / "joined.txt").string();
    // Option and path are one argument here, against two in the call above.
    ASSERT_EQ(run(ListerPath, {"--game", game.path().string(), "-o" + joined}).status, 0);
    EXPECT_EQ(demo::readBytes(joined), demo::readBytes(path));
    const Outcome result = run(ListerPath, {"--game", game.path().string(), "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, demo::readBytes(path));
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(Pgdpatch, ADashReadsTheFileFromStandardInput) {
    const std::string path = fileOf(*editedList(), "edited.txt");
    // patch() has no parameter for standard input, so run() is called; the nullopt stands for no
    // limit on file sizes.
    Outcome result = run(PatcherPath, {"--game", game.path().string(), "-"}, std::nullopt, path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Applied standard input to ")) << result.out;
    EXPECT_TRUE(contains(result.out, "the list of standard input.\n")) << result.out;
    EXPECT_EQ(listing(), demo::readBytes(path));

    const std::string bad = (work / "bad.txt").string();
    demo::writeBytes(bad, "not a DRAV file\n");
    result = run(PatcherPath, {"--game", game.path().string(), "-"}, std::nullopt, bad);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("pgdpatch: standard input: line 2: ")) << result.err;
}

TEST_F(Pgdpatch, AFileNameIsShownAsTextWhateverItsBytes) {
    // The name as it is passed, and as the message must show it. A lone E9 is not valid UTF-8 and
    // becomes the four characters \xE9, while C3 A9 is valid and passes unchanged. The literal
    // with 9B is split because the digit 2 would otherwise be read as part of the hexadecimal
    // escape.
    struct Case {
        std::string name;
        std::string shown;
    };
    // A Latin-1 name and a UTF-8 C1 control (CSI) on a UTF-8 system; on
    // Windows the name's bytes are of the ANSI code page (1252 under Wine).
    const std::vector<Case> cases = OnWindows
                                        ? std::vector<Case>{{"caf\xE9.txt", "caf\xC3\xA9.txt"}}
                                        : std::vector<Case>{{"caf\xE9.txt", "caf\\xE9.txt"},
                                                            {"a\xC2\x9B"
                                                             "2J.txt",
                                                             "a\\xC2\\x9B2J.txt"},
                                                            {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"}};
    // (Joined as bytes: a path object would read the name as Unicode.)
    const std::string directory = work.path().string() + (OnWindows ? "\\" : "/");
    for (const Case& c : cases) {
        // None of these files exists, so each run ends in the message that names its file.
        const Outcome result = patch({directory + c.name});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.err, directory + c.shown + ": cannot open it")) << result.err;
    }
}

TEST_F(Pgdpatch, ADashOnATerminalSaysOnceThatItReadsStandardInput) {
#ifdef _WIN32
    GTEST_SKIP() << "a terminal of the test's own needs a POSIX pseudo-terminal";
#else
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0) << std::strerror(errno);
    // The other end of the terminal can be opened by its path only after both of these calls.
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname returns a pointer to storage that a later call may overwrite, hence the copy. The
    // Ctrl+D below is written before the program starts; it waits in the terminal's input until
    // the program reads it as the end of the input.
    const std::string input = ptsname(terminal);
    // Ctrl+D at the start of a line: the end of what the user typed.
    ASSERT_EQ(::write(terminal, "\x04", 1), 1);
    // The test's end stays open until the program has finished: closing it sooner would hang up
    // the terminal instead of ending the input.
    const Outcome result =
        run(PatcherPath, {"--game", game.path().string(), "-"}, std::nullopt, input);
    ::close(terminal);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "pgdpatch: reading the DRAV file from standard input; end it with "
                          "Ctrl+D\n"
                          "pgdpatch: standard input: line 1: expected the comment line, found "
                          "the end of the file\n");
    EXPECT_EQ(demo::readBytes(exe), original);
#endif
}

TEST_F(Pgdpatch, NamesAreShownDecodedAndTheirControlBytesEscaped) {
    std::string text = listing();
    // Remove the unit whose name holds an a-umlaut in code page 1252, and
    // give the first unit of the file a name with a terminal's escape sequence.
    const std::size_t umlaut = text.find("J\xE4ger");
    ASSERT_NE(umlaut, std::string::npos);
    // Goes back to the line's first character. With the whole line gone, the summary has to report
    // the unit as removed and so to print its name, now from the equipment file.
    const std::size_t lineStart = text.rfind('\n', umlaut) + 1;
    text.erase(lineStart, text.find('\n', umlaut) + 1 - lineStart);
    std::size_t fourth = 0;
    // Steps over three line ends: the comment line, "Norway" and "  Infantry ". The fourth line is
    // the first unit line.
    for (int line = 0; line < 3; ++line)
        fourth = text.find('\n', fourth) + 1;
    // Only the length of this string counts, 9: five spaces, three digits and the space in front
    // of the name.
    const std::size_t name = fourth + std::string("     000 ").size();
    text.replace(name, text.find('\r', name) - name, "Evil\x1B[2J");
    const std::string path = (work / "names.txt").string();
    demo::writeBytes(path, text);

    const Outcome result = patch({"--dry-run", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, " J\xC3\xA4ger")) << result.out;
    EXPECT_EQ(result.out.find('\xE4'), std::string::npos) << result.out;
    EXPECT_TRUE(contains(result.err, "not \"Evil\\x1B[2J\"")) << result.err;
    // The escape byte itself must not reach the terminal, only its four visible characters.
    EXPECT_EQ(result.err.find('\x1B'), std::string::npos) << result.err;
}

// The listing's unit lines: where each number starts, and the line's number.
struct UnitLineAt {
    std::size_t number;
    int line;
};

std::vector<UnitLineAt> unitLinesOf(const std::string& text) {
    std::vector<UnitLineAt> lines;
    int line = 1;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line) {
        // Country and class headings are not indented this far, so five spaces and a digit mark a
        // unit line. The cast is needed because names hold bytes above 7F, which isdigit does not
        // accept as negative values.
        if (text.compare(at, 5, "     ") == 0 &&
            std::isdigit(static_cast<unsigned char>(text[at + 5])))
            lines.push_back({at + 5, line});
        // Without this test the step of the loop would add 1 to npos, which gives 0, and start
        // again at the top for ever.
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return lines;
}

// text with the number of a unit line replaced.
std::string withUnit(std::string text, const UnitLineAt& at, const std::string& number) {
    // Replaces the digits up to the next space. If the new number is longer or shorter, the text
    // behind it moves, and positions of later lines found before no longer hold. Callers that
    // replace several therefore start with the last.
    text.replace(at.number, text.find(' ', at.number) - at.number, number);
    return text;
}

TEST_F(Pgdpatch, AUnitTheEquipmentFileDoesNotHoldIsRefusedUnlessForced) {
    const std::string text = listing();
    const std::vector<UnitLineAt> lines = unitLinesOf(text);
    // The demo game is full, which the counts of 450 and 448 further down rely on.
    ASSERT_EQ(lines.size(), 451u);
    const std::string path = (work / "typo.txt").string();
    demo::writeBytes(path, withUnit(text, lines[1], "9999"));
    const std::string last = std::to_string(catalogue()->lastUnit());
    // The part that the refusal and the warning have in common; the tests add what comes before
    // and after it.
    const auto saysOf = [&](const UnitLineAt& at) {
        return path + ": line " + std::to_string(at.line) +
               ": unit 9999 is not in the equipment catalogue, which holds units 1 to " + last;
    };
    const std::string says = saysOf(lines[1]);

    Outcome result = patch({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "pgdpatch: " + says + "; --force applies it all the same\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(demo::readBytes(exe), original);

    result = patch({"--force", path});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "pgdpatch: warning: " + says + "\n");
    // Both positions lie five characters into their lines, so their difference is the length of
    // the first unit line, and the substring is that line with its line end. The 9999 that follows
    // has no name, as the catalogue knows none.
    EXPECT_TRUE(contains(listing(),
                         "\nNorway\r\n  Infantry \r\n" +
                             text.substr(lines[0].number - 5, lines[1].number - lines[0].number) +
                             "     9999 \r\n"));

    // The game's list holds it now: its listing applies back unchanged, with
    // no --force, but the number under another heading is refused still.
    const std::string current = (work / "current.txt").string();
    demo::writeBytes(current, listing());
    result = patch({current});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Nothing to change")) << result.out;
    // The positions are taken anew, since 9999 can be longer than the number it replaced.
    const std::vector<UnitLineAt> now = unitLinesOf(listing());
    // (The later line first, so that the earlier one stays where it is.)
    demo::writeBytes(current, withUnit(withUnit(listing(), now[300], "9999"), now[1], "001"));
    result = patch({current});
    // The unit is known to the game only under Norway's Infantry. Moved to the 301st unit line it
    // stands in a list that did not hold it, so it needs --force again.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, ": line " + std::to_string(now[300].line) + ": unit 9999 "))
        << result.err;

    // A file of such numbers only, for the game as it was: refused once, for
    // its first line; forced, its warnings summed up.
    demo::writeBytes(exe, original);
    std::string typos = text;
    // From the last line to the first, so that the positions still to be used stay valid.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        typos = withUnit(typos, *line, "9999");
    demo::writeBytes(path, typos);
    result = patch({path});
    EXPECT_EQ(result.status, 1);
    // All 451 lines are faulty: the first is named and the other 450 are counted, in a single
    // message.
    EXPECT_EQ(result.err, "pgdpatch: " + saysOf(lines[0]) +
                              " (and 450 more lines like it); --force applies it "
                              "all the same\n");
    result = patch({"--force", "--dry-run", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.err.starts_with("pgdpatch: warning: " + saysOf(lines[0]) + "\n"))
        << result.err;
    EXPECT_TRUE(
        result.err.ends_with("\npgdpatch: warning: " + path + ": and 448 more lines like it\n"))
        << result.err;
    // Three warnings in full and one that sums up the rest: 3 and 448 make 451.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 4) << result.err;
}

TEST_F(Pgdpatch, RepeatedWarningsOfAKindAreSummedUpAfterTheFirstFew) {
    // Every unit renamed, and four of them in another class's list.
    std::string text = listing();
    const std::vector<UnitLineAt> lines = unitLinesOf(text);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // The name starts behind the space that ends the number and runs up to the CR. Going from
        // the last line to the first keeps the earlier positions valid.
        const std::size_t name = text.find(' ', line->number) + 1;
        text.replace(name, text.find('\r', name) - name, "Renamed");
    }
    const std::string path = (work / "renamed.txt").string();
    demo::writeBytes(path, text);
    const Outcome result = patch({"--dry-run", path});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> said;
    // Splits standard error into lines without their line ends. This relies on the last message
    // ending in a line feed: the step then lands on the size of the text and the loop stops.
    for (std::size_t at = 0; at < result.err.size(); at = result.err.find('\n', at) + 1)
        said.push_back(result.err.substr(at, result.err.find('\n', at) - at));
    ASSERT_EQ(said.size(), 4u) << result.err;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(contains(said[i], "in the equipment catalogue, not \"Renamed\"")) << said[i];
    EXPECT_EQ(said[3], "pgdpatch: warning: " + path + ": and 448 more lines like it");
}

TEST_F(Pgdpatch, AGameThatCannotBeReadExitsWith1) {
    const std::string path = fileOf(*gameList(), "list.txt");
    const std::string noMarker(900000, 'a');
    demo::writeBytes(exe, noMarker);
    Outcome result = patch({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "no purchase list found")) << result.err;
    // The unusable file is left as it was found, and the check below shows that no backup was made
    // of it.
    EXPECT_EQ(demo::readBytes(exe), noMarker);
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});

    fs::remove(exe);
    result = patch({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "cannot open " + exe.string())) << result.err;
}

TEST_F(Pgdpatch, WithoutTheEquipmentFileItSaysSoAndGoesOn) {
    const std::string path = fileOf(*editedList(), "edited.txt");
    // The equipment file is needed for names and checks only; the list itself is in the
    // executable, so the patch can go on with a note that the units were not checked.
    fs::remove(game / "Dat" / "Panzequp.eqp");
    const Outcome result = patch({path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "are not checked")) << result.err;
    expectOnlyTheListChanged();
}

TEST_F(Pgdpatch, TheBackupIsMadeOnceAndKept) {
    // The same list object is edited again further down, so the second file holds both changes and
    // matches the state of the game after the second patch.
    auto list = editedList();
    ASSERT_EQ(patch({fileOf(*list, "first.txt")}).status, 0);
    const std::string backup = exe.string() + ".bak";
    EXPECT_EQ(demo::readBytes(backup), original);

    list->RemoveUnit(5, 0, 0);
    const Outcome second = patch({fileOf(*list, "second.txt")});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(contains(second.out, "exists already and was kept")) << second.out;
    // The backup has to hold the game from before the first patch. A copy made again now would
    // hold the first patch's list, and the original would be lost.
    EXPECT_EQ(demo::readBytes(backup), original);
    EXPECT_EQ(listing(), demo::readBytes(work / "second.txt"));
    EXPECT_EQ(namesIn(exe.parent_path()),
              (std::vector<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
}

TEST_F(Pgdpatch, AnExistingBackupIsNeverReplaced) {
    // The user's own copy of a game executable, a byte apart from this one.
    const std::string backup = exe.string() + ".bak";
    std::string own = original;
    // XOR with a value other than 0 changes the byte whatever it was. The size stays the same, so
    // the two files differ in content alone.
    own.back() = static_cast<char>(own.back() ^ 0x55);
    demo::writeBytes(backup, own);
    ASSERT_EQ(patch({fileOf(*editedList(), "edited.txt")}).status, 0);
    EXPECT_EQ(demo::readBytes(backup), own);
    expectOnlyTheListChanged();
}

TEST_F(Pgdpatch, ABackupNameTakenByADirectoryStopsThePatch) {
    fs::create_directory(exe.string() + ".bak");
    const Outcome result = patch({fileOf(*editedList(), "edited.txt")});
    // Status 1 and not 3: the patch stops at what it finds in the game directory, not at a write
    // that failed.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "pgdpatch: cannot use the backup " + exe.string() +
                              ".bak: it is a directory; move it away, and pgdpatch makes a new "
                              "one; nothing was changed\n");
    EXPECT_EQ(demo::readBytes(exe), original);
}

TEST_F(Pgdpatch, TheBackupTakesTheExecutablesOwnLetterCase) {
    test::TempDir upper;
    // From here on exe and original belong to this second game; the one made by SetUp is not used.
    install(upper.path(), "EXE", "PANZER.EXE");
    const Outcome result =
        run(PatcherPath, {"--game", upper.path().string(), fileOf(*editedList(), "edited.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    // The suffix is lower case even behind a name in capitals: only the executable's own part of
    // the name is taken over.
    EXPECT_EQ(namesIn(upper / "EXE"), (std::vector<std::string>{"PANZER.EXE", "PANZER.EXE.bak"}));
    EXPECT_EQ(demo::readBytes(upper / "EXE" / "PANZER.EXE.bak"), original);
}

TEST_F(Pgdpatch, TheExecutableKeepsItsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits; read-only is an attribute";
#endif
    // No write permission is set, not even for the owner. The patch has to succeed on such a file
    // and leave exactly these bits, neither the defaults of a new file nor an added write bit.
    fs::permissions(exe, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
    ASSERT_EQ(patch({fileOf(*editedList(), "edited.txt")}).status, 0);
    EXPECT_EQ(fs::status(exe).permissions(),
              fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
    expectOnlyTheListChanged();
}

TEST_F(Pgdpatch, FindsTheGameItIsInstalledIn) {
    fs::create_directories(game / "RIVURE");
    // Taking the file name from the built program keeps its extension, where the system has one.
    const std::string installed = (game / "RIVURE" / fs::path(PatcherPath).filename()).string();
    fs::copy_file(PatcherPath, installed);
    const Outcome result = run(installed, {fileOf(*editedList(), "edited.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    expectOnlyTheListChanged();
}

// A disk that is full for pgdpatch: no file it writes may grow past 100000 bytes.
TEST_F(Pgdpatch, AFullDiskLeavesTheGameUntouched) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of the files a process writes";
#endif
    const std::string path = fileOf(*editedList(), "edited.txt");
    // The executable is far larger than 100000 bytes, so the first file that cannot be finished is
    // the backup, which is made before the executable is touched.
    Outcome result = patch({path}, 100000);
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(contains(result.err, "cannot make the backup")) << result.err;
    EXPECT_TRUE(contains(result.err, "nothing was changed")) << result.err;
    EXPECT_EQ(result.out, "") << "no summary of changes that were not made";
    EXPECT_EQ(demo::readBytes(exe), original);
    // The part of the backup that did get written must be gone. A later run would otherwise find
    // it, take it for a backup and keep it.
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});

    // With the backup there already, the executable itself cannot be written.
    demo::writeBytes(exe.string() + ".bak", original);
    result = patch({path}, 100000);
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(contains(result.err, "cannot write " + exe.string())) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(demo::readBytes(exe.string() + ".bak"), original);
    // No unfinished copy of the new executable may stay beside the two files.
    EXPECT_EQ(namesIn(exe.parent_path()),
              (std::vector<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
}

// The game directory on a small file system of its own, or made read-only.
class PgdpatchOnAMount : public Pgdpatch {
#ifdef _WIN32
  protected:
    // A skip in SetUp keeps the test bodies from running, so the functions below exist only to let
    // them compile on Windows.
    void SetUp() override {
        GTEST_SKIP() << "mounts of the test's own need Linux";
    }
    bool mountTmpfs(const fs::path&, const std::string&) {
        return false;
    }
    bool makeReadOnly(const fs::path&) {
        return false;
    }
    static int geteuid() {
        return 0;
    }
#else
  protected:
    static void SetUpTestSuite() {
        // Mounts of our own, gone with this process even if it dies: a
        // namespace whose mounts do not reach the rest of the system.
        if (unshare(CLONE_NEWNS) == 0)
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }

    // Runs before the fixture's members are destroyed, so the mounts are released while the
    // directories they lie on still exist. MNT_DETACH takes the mount away even if something still
    // uses it.
    void TearDown() override {
        tmpfs.reset();
        if (mounted)
            umount2(mounted->c_str(), MNT_DETACH);
    }

    // Returns false when the mount fails, which is usual without root, and the caller then skips.
    // The old mount is given up before a new one is made in the same place.
    bool mountTmpfs(const fs::path& at, const std::string& size) {
        fs::create_directories(at);
        tmpfs.reset();
        tmpfs.emplace(at, "size=" + size);
        return tmpfs->mounted();
    }

    bool makeReadOnly(const fs::path& at) {
        // Takes two calls, because Linux ignores the read-only flag when a bind mount is first
        // made and applies it only on a remount.
        if (mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        // Noted between the two calls, so that TearDown removes the bind mount even if the remount
        // fails.
        mounted = at;
        return mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    std::optional<test::TmpfsMount> tmpfs;
    std::optional<fs::path> mounted;
#endif
};

TEST_F(PgdpatchOnAMount, AFileSystemThatFillsUpLeavesTheGameUntouched) {
    const fs::path small = work / "small";
    // Room for the executable once but not twice. With the 2560k further down, which must hold it
    // twice but not three times, this works while the demo executable is between roughly 854 and
    // 1280 KiB; if its size changes, both limits have to be looked at again.
    if (!mountTmpfs(small, "1536k"))
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); needs root or CAP_SYS_ADMIN";
    // Moves exe to the small file system, so that patch() below works there. The list file stays
    // in work, outside the limit.
    install(small);
    const std::string path = fileOf(*editedList(), "edited.txt");

    // The backup does not fit beside the executable.
    Outcome result = patch({path});
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(contains(result.err, "No space left on device")) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(namesIn(exe.parent_path()), std::vector<std::string>{"Panzer.exe"});

    // The backup exists; the new executable does not fit beside the old and it.
#ifndef _WIN32
    ASSERT_EQ(::umount(small.c_str()), 0);
#endif
    if (!mountTmpfs(small, "2560k"))
        GTEST_SKIP() << "cannot mount a second tmpfs here";
    // The second file system starts out empty, so the game and then its backup are written again.
    // Only the copy that pgdpatch makes is left to run out of space.
    install(small);
    demo::writeBytes(exe.string() + ".bak", original);
    result = patch({path});
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(contains(result.err, "No space left on device")) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(namesIn(exe.parent_path()),
              (std::vector<std::string>{"Panzer.exe", "Panzer.exe.bak"}));
}

TEST_F(PgdpatchOnAMount, AnUnwritableDirectoryLeavesTheGameUntouched) {
    const std::string path = fileOf(*editedList(), "edited.txt");
    const fs::path directory = exe.parent_path();
    // Permission bits stop an ordinary user but not root, for whom the directory is mounted
    // read-only instead. Either way it can still be read, so the game itself is found and loaded.
    if (geteuid() != 0) {
        fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    } else if (!makeReadOnly(directory)) {
        GTEST_SKIP() << "cannot make a read-only bind mount here (" << std::strerror(errno)
                     << "); as root, permission bits alone do not stop a write";
    }
    const Outcome result = patch({path});
    // Write permission is given back before the checks, so that the temporary directory can be
    // emptied whatever their outcome. The read-only mount is undone in TearDown.
    if (geteuid() != 0)
        fs::permissions(directory, fs::perms::owner_all);
    EXPECT_EQ(result.status, 3);
    // The lock file beside the executable is the first thing pgdpatch makes.
    EXPECT_TRUE(contains(result.err, "cannot lock " + exe.string() + " for patching"))
        << result.err;
    EXPECT_TRUE(contains(result.err, "nothing was changed")) << result.err;
    EXPECT_EQ(demo::readBytes(exe), original);
    EXPECT_EQ(namesIn(directory), std::vector<std::string>{"Panzer.exe"});
}

} // namespace
} // namespace rivure
