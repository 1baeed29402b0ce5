// pgdpatch: writes the purchase list of an ASCII DRAV file into the game
// executable, keeping a backup and changing no other byte.

#include "dravfile/reader.h"
#include "dravfile/unit_check.h"
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "model/list_difference.h"
#include "rivure_version.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Usage = "usage: pgdpatch [--game DIR] [--dry-run] FILE\n";

constexpr const char* Help =
    "usage: pgdpatch [--game DIR] [--dry-run] FILE\n"
    "\n"
    "Writes the purchase list (DRAV) of the ASCII DRAV file FILE into the game\n"
    "executable of a Panzer General installation.\n"
    "\n"
    "The workflow, with RIVUre's own tools installed in a directory directly\n"
    "inside the game directory:\n"
    "  1. Edit the lists with rivure and write them with its \"Write DRAV File\"\n"
    "     button, for example to my-drav.txt.\n"
    "  2. Look at what would change:   pgdpatch --dry-run my-drav.txt\n"
    "  3. Apply it to the game:        pgdpatch my-drav.txt\n"
    "  4. Check the game's list:       pgdlist -o check.txt\n"
    "     (check.txt then holds the same lists as my-drav.txt).\n"
    "\n"
    "The game is found as the editor finds it: Exe/Panzer.exe and\n"
    "Dat/Panzequp.eqp in the parent of pgdpatch's own directory, in any letter\n"
    "case. The list is located in the executable exactly as the editor locates\n"
    "it; without it nothing is written.\n"
    "\n"
    "FILE is read in the form the editor writes, also after a hand edit (LF or\n"
    "CR LF line ends, blanks at line ends, unit numbers with or without leading\n"
    "zeros). The number on a unit line counts; its name is only compared with\n"
    "the equipment file, as is the unit's class, and a difference is a warning.\n"
    "\n"
    "Before the first change, the executable is copied to Panzer.exe.bak beside\n"
    "it (in the executable's own letter case); an existing backup is never\n"
    "replaced. The executable is replaced whole or not at all, only the 1238\n"
    "bytes of the list change, and the list is read back and checked.\n"
    "To undo a change, copy the backup over the executable.\n"
    "\n"
    "  --game DIR  use the game in DIR instead\n"
    "  --dry-run   change nothing; show what would be added and removed\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 applied, or nothing to change; 1 FILE was refused; 2 bad\n"
    "usage; 3 the game could not be read or written (nothing was changed).\n";

struct Options {
    std::optional<std::string> game;
    bool dryRun = false;
    std::optional<std::string> file;
};

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "pgdpatch: %s\n", message.c_str());
    return status;
}

void warn(const std::string& message) {
    std::fprintf(stderr, "pgdpatch: warning: %s\n", message.c_str());
}

int badUsage(const std::string& message) {
    std::fprintf(stderr, "pgdpatch: %s\n%s", message.c_str(), Usage);
    return 2;
}

// The equipment catalogue when it could be loaded, for the checks and names;
// nothing, after a warning, when it cannot.
std::unique_ptr<rivure::EquipmentCatalogue> loadCatalogue(const std::string& path) {
    auto equipment = std::make_unique<rivure::EquipmentCatalogue>();
    const rivure::EquipmentLoadResult result = rivure::loadEquipmentFile(path, *equipment);
    if (result.outcome != rivure::EquipmentLoad::Loaded) {
        warn(rivure::loadMessage(result) + "; the units' classes and names are not checked");
        return nullptr;
    }
    return equipment;
}

void printSummary(const std::vector<rivure::ListChange>& changes,
                  const rivure::PurchaseList& before, const rivure::PurchaseList& after,
                  const rivure::ListTextContents& contents,
                  const rivure::EquipmentCatalogue* catalogue) {
    const auto printUnit = [&](const char* what, std::int32_t unit) {
        std::printf("  %s %s %s\n", what, rivure::unitNumberText(unit).c_str(),
                    rivure::unitNameFor(unit, catalogue, contents).c_str());
    };
    for (const rivure::ListChange& change : changes) {
        std::printf("%s, %s", std::string(rivure::CountryNames[change.country]).c_str(),
                    std::string(rivure::ClassNames[change.classIndex]).c_str());
        if (change.added.empty() && change.removed.empty()) {
            std::printf(": the same units in another order\n");
            continue;
        }
        std::printf(":\n");
        for (const std::int32_t unit : change.added)
            printUnit("added  ", unit);
        for (const std::int32_t unit : change.removed)
            printUnit("removed", unit);
    }
    std::printf("Free slots: %d before, %d after\n", before.FreeSlots(), after.FreeSlots());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(Help, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--version") {
            std::printf("pgdpatch (RIVUre) %s\n", RIVURE_VERSION);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--dry-run") {
            options.dryRun = true;
        } else if (!optionsEnded && arg == "--game") {
            if (i + 1 == argc || options.game)
                return badUsage("--game needs one value");
            options.game = argv[++i];
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return badUsage("unknown argument " + std::string(arg));
        } else if (options.file) {
            return badUsage("one FILE only");
        } else {
            options.file = std::string(arg);
        }
    }
    if (!options.file)
        return badUsage("name the ASCII DRAV file to apply");

    auto contents = std::make_unique<rivure::ListTextContents>();
    rivure::ListTextError error;
    if (!rivure::readListTextFile(*options.file, *contents, error))
        return fail(1, rivure::listTextErrorMessage(*options.file, error));

    const std::optional<rivure::GamePaths> located = rivure::locateGame(options.game);
    if (!located)
        return fail(3, "cannot tell where pgdpatch is installed; name the game with --game DIR");
    const rivure::GamePaths& paths = *located;

    auto game = std::make_unique<rivure::GameExecutable>();
    const rivure::ListLoadResult load = rivure::readGameExecutable(paths.GameExePath, *game);
    if (load.outcome != rivure::ListLoad::Loaded)
        return fail(3, rivure::loadMessage(load) + "; nothing was changed");

    const std::unique_ptr<rivure::EquipmentCatalogue> catalogue =
        loadCatalogue(paths.EquipmentPath);
    if (catalogue)
        for (const rivure::UnitWarning& warning : rivure::checkUnits(*contents, *catalogue))
            warn(rivure::unitWarningMessage(*options.file, warning));

    rivure::RawList raw{};
    if (!rivure::packRawList(contents->list, raw))
        return fail(1, *options.file + ": the units do not fit the game's purchase list");

    const std::vector<rivure::ListChange> changes =
        rivure::changesBetween(game->list, contents->list);
    const std::string& file = *options.file;
    const auto summary = [&](const std::string& heading) {
        std::printf("%s\n", heading.c_str());
        printSummary(changes, game->list, contents->list, *contents, catalogue.get());
    };
    if (changes.empty()) {
        summary("Nothing to change: " + file + " holds the purchase list of " + game->path + ".");
        return 0;
    }
    if (options.dryRun) {
        summary("Dry run: what applying " + file + " to " + game->path + " would change.");
        std::printf("Dry run: nothing was changed.\n");
        return 0;
    }

    rivure::PatchReport report;
    switch (rivure::writeListIntoGame(*game, raw, report)) {
    case rivure::PatchOutcome::Written:
        break;
    case rivure::PatchOutcome::BackupFailed:
    case rivure::PatchOutcome::WriteFailed:
        return fail(3, report.error + "; nothing was changed");
    case rivure::PatchOutcome::CheckFailed:
        return fail(3, report.error);
    }
    summary("Applied " + file + " to " + game->path + ":");
    if (report.backupMade)
        std::printf("Backup: the original executable was copied to %s.\n",
                    report.backupPath.c_str());
    else
        std::printf("Backup: %s exists already and was kept.\n", report.backupPath.c_str());
    std::printf("Checked: read back as the editor reads it, the game's list is the list of %s.\n",
                options.file->c_str());
    return 0;
}
