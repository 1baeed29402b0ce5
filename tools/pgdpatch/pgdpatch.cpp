// pgdpatch: writes the purchase list of an ASCII DRAV file into the game
// executable, keeping a backup and changing no other byte.

#include "export/list_text_reader.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "gamefiles/load_messages.h"
#include "rivure_version.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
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

std::string withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

std::string unitNumber(std::int32_t unit) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(unit));
    return text;
}

// The equipment catalogue when it could be loaded, for the checks and names.
struct Catalogue {
    std::unique_ptr<rivure::EquipmentCatalogue> equipment;
    std::int32_t lastUnit = 0; // the catalogue is units 1 to lastUnit

    bool loaded() const { return equipment != nullptr; }
};

Catalogue loadCatalogue(const std::string& path) {
    Catalogue catalogue;
    auto equipment = std::make_unique<rivure::EquipmentCatalogue>();
    errno = 0;
    const rivure::EquipmentLoadResult result = rivure::LoadEquipmentFile(path, *equipment);
    if (result.outcome != rivure::EquipmentLoad::Loaded) {
        warn(rivure::equipmentLoadMessage(result, path, errno) +
             "; the units' classes and names are not checked");
        return catalogue;
    }
    catalogue.lastUnit = equipment->LastUnit();
    catalogue.equipment = std::move(equipment);
    return catalogue;
}

std::string classOfCode(std::uint8_t code) {
    for (int k = 0; k < rivure::ClassCount; ++k)
        if (rivure::ClassCode(k) == code)
            return std::string(rivure::ClassNames[k]) + ", code " + std::to_string(code);
    return "code " + std::to_string(code) + ", no purchase class";
}

void warnAboutUnits(const std::string& file, const rivure::ListTextContents& contents,
                    const Catalogue& catalogue) {
    if (!catalogue.loaded())
        return;
    for (const rivure::UnitLine& line : contents.unitLines) {
        const std::string where =
            file + ": line " + std::to_string(line.line) + ": unit " + std::to_string(line.unit);
        if (line.unit > catalogue.lastUnit) {
            warn(where + " is not in the equipment catalogue, which holds units 1 to " +
                 std::to_string(catalogue.lastUnit));
            continue;
        }
        const std::uint8_t code = catalogue.equipment->classCodeOf(line.unit);
        if (code != rivure::ClassCode(line.classIndex))
            warn(where + " is of the class " + classOfCode(code) + ", not " +
                 std::string(rivure::ClassNames[line.classIndex]) + " (code " +
                 std::to_string(rivure::ClassCode(line.classIndex)) + ")");
        const std::string name = withoutTrailingBlanks(catalogue.equipment->UnitName(line.unit));
        if (line.name != name)
            warn(where + " is named \"" + name + "\" in the equipment catalogue, not \"" +
                 line.name + "\"");
    }
}

struct ListChange {
    int country = 0;
    int classIndex = 0;
    std::vector<std::int32_t> added;
    std::vector<std::int32_t> removed;
};

// The units of after that before lacks, and the other way round, counting a
// unit that stands twice twice; lists that differ in order alone have neither.
std::vector<std::int32_t> missingFrom(std::span<const std::int32_t> from,
                                      std::span<const std::int32_t> in) {
    std::map<std::int32_t, int> available;
    for (const std::int32_t unit : in)
        ++available[unit];
    std::vector<std::int32_t> missing;
    for (const std::int32_t unit : from) {
        if (available[unit] > 0)
            --available[unit];
        else
            missing.push_back(unit);
    }
    return missing;
}

std::vector<ListChange> changesBetween(const rivure::PurchaseList& before,
                                       const rivure::PurchaseList& after) {
    std::vector<ListChange> changes;
    for (int c = 0; c < rivure::CountryCount; ++c)
        for (int k = 0; k < rivure::ClassCount; ++k) {
            const auto old = before.ClassListUnits(c, k);
            const auto now = after.ClassListUnits(c, k);
            if (std::equal(old.begin(), old.end(), now.begin(), now.end()))
                continue;
            changes.push_back({c, k, missingFrom(now, old), missingFrom(old, now)});
        }
    return changes;
}

void printSummary(const std::vector<ListChange>& changes, const rivure::PurchaseList& before,
                  const rivure::PurchaseList& after, const rivure::ListTextContents& contents,
                  const Catalogue& catalogue) {
    const auto nameOf = [&](std::int32_t unit) -> std::string {
        if (catalogue.loaded())
            return std::string(catalogue.equipment->UnitName(unit));
        for (const rivure::UnitLine& line : contents.unitLines)
            if (line.unit == unit)
                return line.name;
        return {};
    };
    for (const ListChange& change : changes) {
        std::printf("%s, %s", std::string(rivure::CountryNames[change.country]).c_str(),
                    std::string(rivure::ClassNames[change.classIndex]).c_str());
        if (change.added.empty() && change.removed.empty()) {
            std::printf(": the same units in another order\n");
            continue;
        }
        std::printf(":\n");
        for (const std::int32_t unit : change.added)
            std::printf("  added   %s %s\n", unitNumber(unit).c_str(), nameOf(unit).c_str());
        for (const std::int32_t unit : change.removed)
            std::printf("  removed %s %s\n", unitNumber(unit).c_str(), nameOf(unit).c_str());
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
    if (!rivure::ReadListTextFile(*options.file, *contents, error))
        return fail(1, rivure::listTextErrorMessage(*options.file, error));

    const std::optional<rivure::GamePaths> located = rivure::locateGame(options.game);
    if (!located)
        return fail(3, "cannot tell where pgdpatch is installed; name the game with --game DIR");
    const rivure::GamePaths& paths = *located;

    auto game = std::make_unique<rivure::GameExecutable>();
    errno = 0;
    const rivure::ListLoad load = rivure::ReadGameExecutable(paths.GameExePath, *game);
    if (load != rivure::ListLoad::Loaded)
        return fail(3, rivure::listLoadMessage(load, paths.GameExePath, errno) +
                           "; nothing was changed");

    const Catalogue catalogue = loadCatalogue(paths.EquipmentPath);
    warnAboutUnits(*options.file, *contents, catalogue);

    rivure::RawList raw{};
    if (!rivure::PackRawList(contents->list, raw))
        return fail(1, *options.file + ": the units do not fit the game's purchase list");

    const std::vector<ListChange> changes = changesBetween(game->list, contents->list);
    const std::string& file = *options.file;
    const auto summary = [&](const std::string& heading) {
        std::printf("%s\n", heading.c_str());
        printSummary(changes, game->list, contents->list, *contents, catalogue);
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
    switch (rivure::WriteListIntoGame(*game, raw, report)) {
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
