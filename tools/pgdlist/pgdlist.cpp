// pgdlist: writes the ASCII DRAV file of an installation's current purchase
// list, the same bytes the editor writes.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "rivure_version.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* Usage = "usage: pgdlist [--game DIR] [-o FILE]\n";

constexpr const char* Help =
    "usage: pgdlist [--game DIR] [-o FILE]\n"
    "\n"
    "Writes the purchase list (DRAV) of a Panzer General installation as an\n"
    "ASCII DRAV file, byte for byte as the RIVUre editor writes it.\n"
    "\n"
    "The game is found as the editor finds it: pgdlist is installed in a\n"
    "directory directly inside the game directory, and reads the game's\n"
    "Exe/Panzer.exe and Dat/Panzequp.eqp (in any letter case).\n"
    "\n"
    "  --game DIR  read the game in DIR instead\n"
    "  -o FILE     write the file to FILE (whole or not at all) instead of\n"
    "              standard output\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 written; 1 a game file is missing or unusable (the game\n"
    "executable, its purchase list, or the equipment file); 2 bad usage;\n"
    "3 the output could not be written.\n";

struct Options {
    std::optional<std::string> game;
    std::optional<std::string> output;
};

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "pgdlist: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("pgdlist (RIVUre) %s\n", RIVURE_VERSION);
            return 0;
        }
        std::optional<std::string>* target = arg == "--game" ? &options.game
                                             : arg == "-o"   ? &options.output
                                                             : nullptr;
        if (target == nullptr || i + 1 == argc || target->has_value()) {
            if (target == nullptr)
                std::fprintf(stderr, "pgdlist: unknown argument %s\n", argv[i]);
            else
                std::fprintf(stderr, "pgdlist: %s needs one value\n", argv[i]);
            std::fputs(Usage, stderr);
            return 2;
        }
        *target = argv[++i];
    }

    const std::optional<rivure::GamePaths> located = rivure::locateGame(options.game);
    if (!located)
        return fail(1, "cannot tell where pgdlist is installed; name the game with --game DIR");
    const rivure::GamePaths& paths = *located;

    rivure::RawList raw{};
    auto list = std::make_unique<rivure::PurchaseList>();
    const rivure::ListLoadResult listLoad = rivure::readPurchaseList(paths.GameExePath, raw, *list);
    if (listLoad.outcome != rivure::ListLoad::Loaded)
        return fail(1, rivure::loadMessage(listLoad));

    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    const rivure::EquipmentLoadResult equipment =
        rivure::loadEquipmentFile(paths.EquipmentPath, *catalogue);
    if (equipment.outcome != rivure::EquipmentLoad::Loaded)
        return fail(1, rivure::loadMessage(equipment));

    if (options.output) {
        std::string error;
        if (rivure::isGameFile(*options.output, paths, error) ||
            !rivure::writeListFile(*options.output, *list, *catalogue, error))
            return fail(3, error);
        return 0;
    }
    const std::string bytes = rivure::listTextBytes(*list, *catalogue);
#ifdef _WIN32
    // The bytes hold their CR LF already; text mode would add a second CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        return fail(3, std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
}
