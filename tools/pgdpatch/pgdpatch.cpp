// pgdpatch: writes the purchase list of an ASCII DRAV file into the game
// executable, keeping a backup and changing no other byte.

#include "dravfile/reader.h"
#include "dravfile/unit_check.h"
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "model/list_difference.h"
#include "platform/file_lookup.h"
#include "rivure_version.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Usage = "usage: pgdpatch [--game DIR] [--dry-run] FILE\n"
                              "       pgdpatch [--game DIR] --restore\n";

constexpr const char* Help =
    "usage: pgdpatch [--game DIR] [--dry-run] FILE\n"
    "       pgdpatch [--game DIR] --restore\n"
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
    "replaced, and one that is no copy of the game's executable is refused.\n"
    "The executable is replaced whole or not at all, only the 1238 bytes of the\n"
    "list change, and the list is read back and checked. One pgdpatch at a time\n"
    "patches a game; nothing is written when another program changed the\n"
    "executable meanwhile. To undo a change: pgdpatch --restore.\n"
    "\n"
    "  --game DIR  use the game in DIR instead\n"
    "  --dry-run   change nothing; show what would be added and removed\n"
    "  --restore   put the backup back over the executable (the backup is kept)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 applied, or nothing to change; 1 FILE or the backup was\n"
    "refused; 2 bad usage; 3 the game could not be read or written (nothing was\n"
    "changed, unless the message says where the backup is); 4 the check failed\n"
    "and the original was put back.\n";

// How long a run waits for another one that patches the same game.
constexpr std::chrono::milliseconds LockWait{2000};

struct Options {
    std::optional<std::string> game;
    bool dryRun = false;
    bool restore = false;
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
    const auto printUnit = [&](const char* what, std::int32_t unit, const char* note = "") {
        std::printf("  %s %s %s%s\n", what, rivure::unitNumberText(unit).c_str(),
                    rivure::unitNameFor(unit, catalogue, contents).c_str(), note);
    };
    for (const rivure::ListChange& change : changes) {
        std::printf("%s, %s", std::string(rivure::CountryNames[change.country]).c_str(),
                    std::string(rivure::ClassNames[change.classIndex]).c_str());
        if (change.added.empty() && change.removed.empty() && change.hidden.empty()) {
            std::printf(": the same units in another order\n");
            continue;
        }
        std::printf(":\n");
        for (const std::int32_t unit : change.added)
            printUnit("added  ", unit);
        for (const std::int32_t unit : change.removed)
            printUnit("removed", unit);
        for (const std::int32_t unit : change.hidden)
            printUnit("removed", unit, " (it stood behind a 0 in the game's list)");
    }
    std::printf("Free slots: %d before, %d after\n", before.FreeSlots(), after.FreeSlots());
}

} // namespace

int restore(const rivure::GamePaths& paths) {
    std::string error;
    const std::unique_ptr<rivure::FileLock> lock =
        rivure::lockForPatching(paths.GameExePath, LockWait, error);
    if (!lock)
        return fail(3, error + "; nothing was changed");
    rivure::PatchReport report;
    const std::string exe = rivure::resolvePath(paths.GameExePath).value_or(paths.GameExePath);
    switch (rivure::restoreFromBackup(paths.GameExePath, report)) {
    case rivure::RestoreOutcome::Restored:
        std::printf("Restored %s from its backup %s; the backup was kept.\n", exe.c_str(),
                    report.backupPath.c_str());
        return 0;
    case rivure::RestoreOutcome::AlreadyRestored:
        std::printf("Nothing to restore: %s holds the bytes of its backup %s.\n", exe.c_str(),
                    report.backupPath.c_str());
        return 0;
    case rivure::RestoreOutcome::NoBackup:
    case rivure::RestoreOutcome::BackupUnusable:
        return fail(1, report.error + "; nothing was changed");
    case rivure::RestoreOutcome::Changed:
    case rivure::RestoreOutcome::WriteFailed:
        return fail(3, report.error + "; nothing was changed");
    case rivure::RestoreOutcome::CheckFailed:
        return fail(3, report.error);
    }
    return 3;
}

int run(int argc, char** argv) {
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
        } else if (!optionsEnded && arg == "--restore") {
            options.restore = true;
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
    if (options.restore && (options.file || options.dryRun))
        return badUsage("--restore takes no FILE and no --dry-run");
    if (options.restore) {
        const std::optional<rivure::GamePaths> located = rivure::locateGame(options.game);
        if (!located)
            return fail(3,
                        "cannot tell where pgdpatch is installed; name the game with --game DIR");
        return restore(*located);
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

    // Held to the end of the run, from before the executable is read.
    std::unique_ptr<rivure::FileLock> lock;
    if (!options.dryRun) {
        std::string lockError;
        lock = rivure::lockForPatching(paths.GameExePath, LockWait, lockError);
        if (!lock)
            return fail(3, lockError + "; nothing was changed");
    }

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

    const std::string& file = *options.file;
    std::vector<rivure::ListChange> changes = rivure::changesBetween(game->list, contents->list);
    const auto summary = [&](const std::string& heading) {
        std::printf("%s\n", heading.c_str());
        printSummary(changes, game->list, contents->list, *contents, catalogue.get());
    };
    if (changes.empty()) {
        summary("Nothing to change: " + file + " holds the purchase list of " + game->path + ".");
        return 0;
    }
    // A write packs the lists, which drops the units that stood behind a 0.
    changes = rivure::withHiddenUnits(changes, game->list);
    if (options.dryRun) {
        summary("Dry run: what applying " + file + " to " + game->path + " would change.");
        std::printf("Dry run: nothing was changed.\n");
        return 0;
    }

    rivure::PatchReport report;
    switch (rivure::writeListIntoGame(*game, raw, report)) {
    case rivure::PatchOutcome::Written:
        break;
    case rivure::PatchOutcome::BackupUnusable:
        return fail(1, report.error + "; nothing was changed");
    case rivure::PatchOutcome::BackupFailed:
    case rivure::PatchOutcome::WriteFailed:
    case rivure::PatchOutcome::Changed:
        return fail(3, report.error + "; nothing was changed");
    case rivure::PatchOutcome::CheckFailed:
        return fail(report.restored ? 4 : 3, report.error);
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

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    // What could not be shown counts as a failure: the user was not told.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int failure = errno;
        std::fprintf(stderr, "pgdpatch: cannot write standard output: %s\n",
                     std::strerror(failure));
        std::fflush(stderr);
        return status == 0 ? 3 : status;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        return status == 0 ? 3 : status;
    return status;
}
