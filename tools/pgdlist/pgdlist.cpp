// pgdlist: writes the ASCII DRAV file of an installation's current purchase
// list, the same bytes the editor writes.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "tools/cli/command_line.h"
#include "tools/cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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

constexpr std::array OwnOptions{
    cli::Option{"-o", "", "FILE", "write to FILE, whole or not at all (-: standard output)"},
};

constexpr cli::Syntax Syntax{"pgdlist", OwnOptions, "", 0, 0, ""};

constexpr std::string_view About =
    "Writes the purchase list (DRAV) of a Panzer General installation as an\n"
    "ASCII DRAV file, byte for byte as the RIVUre editor writes it, to\n"
    "standard output or to FILE.\n"
    "\n"
    "The game is found as the editor finds it: pgdlist is installed in a\n"
    "directory directly inside the game directory, and reads the game's\n"
    "Exe/Panzer.exe and Dat/Panzequp.eqp (in any letter case).\n"
    "On a terminal the units' names are shown decoded from code page 1252;\n"
    "redirected or written with -o, the file is the bytes the editor writes.\n";

int fail(int status, const std::string& message) {
    cli::writeText(stderr, cli::shownMessage("pgdlist: " + message + "\n"));
    return status;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const cli::Parsed parsed = cli::parseCommandLine(Syntax, arguments);
    switch (parsed.action) {
    case cli::Parsed::Action::ShowHelp:
        return cli::writeText(stdout, cli::usageLine(Syntax) + "\n\n" + std::string(About) + "\n" +
                                          cli::optionsHelp(Syntax) + "\n" +
                                          std::string(cli::exitStatusHelp()))
                   ? cli::Done
                   : cli::NotWritten;
    case cli::Parsed::Action::ShowVersion:
        return cli::writeText(stdout, cli::versionText("pgdlist")) ? cli::Done : cli::NotWritten;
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

    rivure::RawList raw{};
    auto list = std::make_unique<rivure::PurchaseList>();
    const rivure::ListLoadResult listLoad = rivure::readPurchaseList(paths.GameExePath, raw, *list);
    if (listLoad.outcome != rivure::ListLoad::Loaded)
        return fail(cli::CannotUse,
                    rivure::loadMessage(listLoad) + cli::placementHint(game, paths));

    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    const rivure::EquipmentLoadResult equipment =
        rivure::loadEquipmentFile(paths.EquipmentPath, *catalogue);
    if (equipment.outcome != rivure::EquipmentLoad::Loaded)
        return fail(cli::CannotUse, rivure::loadMessage(equipment));

    if (output != nullptr && *output != "-") {
        std::string error;
        if (rivure::isGameFile(*output, paths, error) ||
            !rivure::writeListFile(*output, *list, *catalogue, error))
            return fail(cli::NotWritten, error);
        return cli::Done;
    }
    const std::string bytes = rivure::listTextBytes(*list, *catalogue);
    if (cli::isTerminal(stdout))
        return cli::writeText(stdout, cli::shownListing(bytes))
                   ? cli::Done
                   : fail(cli::NotWritten, "cannot write standard output");
#ifdef _WIN32
    // The bytes hold their CR LF already; text mode would add a second CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        return fail(cli::NotWritten,
                    std::string("cannot write standard output: ") + std::strerror(errno));
    return cli::Done;
}

} // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    cli::holdOwnConsole();
    return status;
}
