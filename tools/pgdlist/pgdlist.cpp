// pgdlist: writes the ASCII DRAV file of an installation's current purchase
// list, the same bytes the editor writes.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "model/purchase_table.h"
#include "tools/cli/command_line.h"
#include "tools/cli/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace cli = rivure::cli;

// Prints the purchase list of a game as DRAV text, changing nothing in the game's own files. run
// parses the command line, locates the game, loads the list from the executable and then the
// equipment catalogue, and formats the two together; each step needs the one before it, and the
// first failure ends the run through fail. The text then goes to FILE, to a terminal in decoded
// form, or to redirected output as plain bytes. main passes on the status that run returns.
constexpr std::array OwnOptions{
    cli::Option{"-o", "", "FILE", "write to FILE, whole or not at all (-: standard output)"},
};

constexpr std::array Statuses{
    cli::Status{cli::Done, "done"},
    cli::Status{cli::CannotUse, "a game file cannot be used: the executable, its list, or the\n"
                                "     equipment file"},
    cli::Status{cli::BadUsage, "bad usage"},
    cli::Status{cli::NotWritten, "the output could not be written"},
};

// No operands.
constexpr cli::Syntax Syntax{.program = "pgdlist", .options = OwnOptions, .statuses = Statuses};

std::string about() {
    return "Writes the purchase list (DRAV) of a Panzer General installation as an\n"
           "ASCII DRAV file, byte for byte as the RIVUre editor writes it, to\n"
           "standard output or to FILE.\n"
           "\n"
           "The game is found as the editor finds it: pgdlist is installed in a\n"
           "directory directly inside the game directory, and reads the game's\n" +
           cli::gamePath("Exe", "Panzer.exe") + " and " + cli::gamePath("Dat", "Panzequp.eqp") +
           " (in any letter case).\n"
           "On a terminal the units' names are shown decoded from code page 1252;\n"
           "redirected or written with -o, the file is the bytes the editor writes.\n";
}

// message holds paths and the system's words, no unit name.
int fail(int status, const std::string& message) {
    cli::writeText(stderr, cli::systemText("pgdlist: " + message + "\n"));
    return status;
}

// Standard output, whole; a failure to write it is told on standard error.
int show(const std::string& text) {
    // Cleared first so that an error number left by an earlier call is not reported as the reason.
    // If the write fails and errno is still 0, EIO stands in for it.
    errno = 0;
    if (cli::writeText(stdout, text))
        return cli::Done;
    return fail(cli::NotWritten, std::string("cannot write standard output: ") +
                                     std::strerror(errno != 0 ? errno : EIO));
}

int run(int argc, char** argv) {
    // Skips the program name, and stays in range when argc is 0: both ends are then argv and the
    // list is empty. With argc 3 it holds argv[1] and argv[2].
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const cli::Parsed parsed = cli::parseCommandLine(Syntax, arguments);
    switch (parsed.action) {
    case cli::Parsed::Action::ShowHelp:
        return show(cli::helpPage(Syntax, about()));
    case cli::Parsed::Action::ShowVersion:
        return show(cli::versionText("pgdlist"));
    case cli::Parsed::Action::BadUsage:
        return cli::reportBadUsage(Syntax, parsed.error);
    case cli::Parsed::Action::Run:
        break;
    }
    std::optional<std::string> game;
    if (const std::string* dir = parsed.value("--game"))
        game = *dir;
    const std::string* output = parsed.value("-o");

    const std::optional<rivure::GamePaths> located = rivure::locateGame(game);
    if (!located)
        return fail(cli::CannotUse,
                    "cannot tell where pgdlist is installed; name the game with --game DIR");
    const rivure::GamePaths& paths = *located;

    rivure::RawList raw;
    std::unique_ptr<rivure::PurchaseList> list;
    const rivure::ListLoadResult listLoad = rivure::readPurchaseList(paths.GameExePath, raw, list);
    if (listLoad.outcome != rivure::ListLoad::Loaded)
        return fail(cli::CannotUse,
                    rivure::listLoadMessage(listLoad) + cli::placementHint(game, paths));

    std::unique_ptr<rivure::EquipmentCatalogue> catalogue;
    const rivure::EquipmentLoadResult equipment =
        rivure::loadEquipmentFile(paths.EquipmentPath, catalogue);
    if (equipment.outcome != rivure::EquipmentLoad::Loaded)
        return fail(cli::CannotUse, rivure::equipmentLoadMessage(equipment));

    // A FILE of - takes the same path as no -o at all, so it also gets decoded text on a terminal.
    if (output != nullptr && *output != "-") {
        std::string error;
        // The test for a game file comes first and stops the condition, so a FILE that names one
        // is refused before any writing is tried. Whichever call stops the run, its text is in
        // error.
        if (rivure::isGameFile(*output, paths, error) ||
            !rivure::writeListFile(*output, *list, *catalogue, error))
            return fail(cli::NotWritten, error);
        return cli::Done;
    }
    const std::string bytes = rivure::listTextBytes(*list, *catalogue);
    if (cli::isTerminal(stdout))
        return show(cli::shownListing(bytes));
    // From here the output is redirected, so writeBytes takes the place of show: the listing must
    // leave as bytes, not as text for display.
    errno = 0;
    if (!cli::writeBytes(stdout, bytes))
        return fail(cli::NotWritten, std::string("cannot write standard output: ") +
                                         std::strerror(errno != 0 ? errno : EIO));
    return cli::Done;
}

} // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    cli::holdOwnConsole();
    return status;
}
