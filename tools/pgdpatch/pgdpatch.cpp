// pgdpatch: writes the purchase list of an ASCII DRAV file into the game
// executable, keeping a backup and changing no other byte.

#include "dravfile/reader.h"
#include "dravfile/unit_check.h"
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "model/list_difference.h"
#include "platform/byte_stream.h"
#include "platform/file_lookup.h"
#include "tools/cli/command_line.h"
#include "tools/cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace cli = rivure::cli;

constexpr std::array OwnOptions{
    cli::Option{"--dry-run", "", "", "change nothing; show what would be added and removed"},
    cli::Option{"--restore", "", "",
                "put the backup back over the executable (the backup is kept)"},
};

// FILE, or --restore alone.
constexpr cli::Syntax Syntax{"pgdpatch",
                             OwnOptions,
                             "FILE",
                             0,
                             1,
                             "",
                             "pgdpatch [--game DIR] [--dry-run] FILE\n"
                             "       pgdpatch [--game DIR] --restore"};

constexpr std::string_view About =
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
    "FILE - reads the file from standard input.\n";

// How long a run waits for another one that patches the same game.
constexpr std::chrono::milliseconds LockWait{2000};

// What the run prints on standard output, written in one piece and checked.
std::string summaryText;

void print(const std::string& text) {
    summaryText += text;
}

int fail(int status, const std::string& message) {
    cli::writeText(stderr, cli::shownMessage("pgdpatch: " + message + "\n"));
    return status;
}

void warn(const std::string& message) {
    cli::writeText(stderr, cli::shownMessage("pgdpatch: warning: " + message + "\n"));
}

// A DRAV file is about 15 KB; standard input is read up to this bound.
constexpr std::size_t MostStandardInput = 1 << 20;

// Reads the DRAV file from path, or from standard input for "-".
bool readListText(const std::string& path, rivure::ListTextContents& contents,
                  rivure::ListTextError& error) {
    if (path != "-")
        return rivure::readListTextFile(path, contents, error);
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::vector<unsigned char> bytes(MostStandardInput + 1);
    std::size_t size = 0;
    while (size < bytes.size()) {
        const std::size_t got = std::fread(bytes.data() + size, 1, bytes.size() - size, stdin);
        if (got == 0)
            break;
        size += got;
    }
    if (std::ferror(stdin)) {
        error = {0, std::string("cannot read: ") + std::strerror(errno)};
        return false;
    }
    if (size > MostStandardInput) {
        error = {0, std::string("more than ") + std::to_string(MostStandardInput) +
                        " bytes; an ASCII DRAV file is about 15 KB"};
        return false;
    }
    rivure::MemoryStream in(std::span<const unsigned char>(bytes.data(), size));
    return rivure::readListText(in, contents, error);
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
        print(std::string("  ") + what + " " + rivure::unitNumberText(unit) + " " +
              cli::shownName(rivure::unitNameFor(unit, catalogue, contents)) + note + "\n");
    };
    for (const rivure::ListChange& change : changes) {
        print(std::string(rivure::CountryNames[change.country]) + ", " +
              std::string(rivure::ClassNames[change.classIndex]));
        if (change.added.empty() && change.removed.empty() && change.hidden.empty()) {
            print(": the same units in another order\n");
            continue;
        }
        print(":\n");
        for (const std::int32_t unit : change.added)
            printUnit("added  ", unit);
        for (const std::int32_t unit : change.removed)
            printUnit("removed", unit);
        for (const std::int32_t unit : change.hidden)
            printUnit("removed", unit, " (it stood behind a 0 in the game's list)");
    }
    print(std::string("Free slots: ") + std::to_string(before.FreeSlots()) + " before, " +
          std::to_string(after.FreeSlots()) + " after\n");
}

// What the game holds after a run that changed it, for a summary that could
// not be shown; empty while the game is unchanged.
std::string changedGame;

// Standard output in one piece; a failure to write it is reported.
int finish(int status) {
    if (cli::writeText(stdout, cli::shownMessage(summaryText)))
        return status;
    const std::string reason = std::string("cannot write standard output: ") + std::strerror(errno);
    std::clearerr(stdout); // told here, once
    if (!changedGame.empty())
        return fail(cli::NotShown, reason + "; the game was changed: " + changedGame);
    return fail(cli::NotWritten, reason);
}

// A game executable that cannot be opened is a game file that cannot be
// used, as in pgdlist; it is told so before the lock beside it is tried. A
// pipe or a device is refused without waiting on it. With missingAllowed
// (--restore, which makes it again), a missing one is no fault.
std::optional<int> missingExecutable(const rivure::GamePaths& paths, bool missingAllowed = false) {
    int failure = 0;
    if (rivure::FileStream::open(paths.GameExePath, failure,
                                 rivure::FileStream::Kind::RegularFile) ||
        (missingAllowed && failure == ENOENT))
        return std::nullopt;
    const rivure::ListLoad outcome = failure == rivure::NotARegularFile
                                         ? rivure::ListLoad::NotAFile
                                         : rivure::ListLoad::CannotOpen;
    return fail(cli::CannotUse,
                rivure::loadMessage(rivure::ListLoadResult{outcome, failure, paths.GameExePath}) +
                    "; nothing was changed");
}

int restore(const rivure::GamePaths& paths) {
    if (const std::optional<int> status = missingExecutable(paths, true))
        return *status;
    std::string error;
    const std::unique_ptr<rivure::FileLock> lock =
        rivure::lockForPatching(paths.GameExePath, LockWait, error);
    if (!lock)
        return fail(cli::NotWritten, error + "; nothing was changed");
    rivure::PatchReport report;
    const std::string exe = rivure::resolvePath(paths.GameExePath).value_or(paths.GameExePath);
    switch (rivure::restoreFromBackup(paths.GameExePath, report)) {
    case rivure::RestoreOutcome::Restored:
        changedGame = exe + " holds the bytes of its backup " + report.backupPath;
        print("Restored " + exe + " from its backup " + report.backupPath +
              "; the backup was kept.\n");
        return finish(cli::Done);
    case rivure::RestoreOutcome::AlreadyRestored:
        print("Nothing to restore: " + exe + " holds the bytes of its backup " + report.backupPath +
              ".\n");
        return finish(cli::Done);
    case rivure::RestoreOutcome::NoBackup:
    case rivure::RestoreOutcome::BackupUnusable:
        return fail(cli::CannotUse, report.error + "; nothing was changed");
    case rivure::RestoreOutcome::Changed:
    case rivure::RestoreOutcome::WriteFailed:
        return fail(cli::NotWritten, report.error + "; nothing was changed");
    case rivure::RestoreOutcome::CheckFailed:
        return fail(cli::NotWritten, report.error);
    }
    return cli::NotWritten;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const cli::Parsed parsed = cli::parseCommandLine(Syntax, arguments);
    switch (parsed.action) {
    case cli::Parsed::Action::ShowHelp:
        print(cli::usageLine(Syntax) + "\n\n" + std::string(About) + "\n" +
              cli::optionsHelp(Syntax) + "\n" + std::string(cli::exitStatusHelp()));
        return finish(cli::Done);
    case cli::Parsed::Action::ShowVersion:
        print(cli::versionLine("pgdpatch") + "\n");
        return finish(cli::Done);
    case cli::Parsed::Action::BadUsage:
        return cli::reportBadUsage(Syntax, parsed.error);
    case cli::Parsed::Action::Run:
        break;
    }
    std::optional<std::string> gameDir;
    if (const std::string* dir = parsed.value("--game"))
        gameDir = *dir;
    const bool dryRun = parsed.has("--dry-run");
    if (parsed.has("--restore")) {
        if (!parsed.operands.empty() || dryRun)
            return cli::reportBadUsage(Syntax, "--restore takes no FILE and no --dry-run");
        const std::optional<rivure::GamePaths> located = rivure::locateGame(gameDir);
        if (!located)
            return fail(cli::CannotUse,
                        "cannot tell where pgdpatch is installed; name the game with --game DIR");
        return restore(*located);
    }
    if (parsed.operands.empty())
        return cli::reportBadUsage(Syntax,
                                   "name the ASCII DRAV file to apply (- reads standard input)");
    // The file as messages name it.
    const std::string file =
        parsed.operands.front() == "-" ? "standard input" : parsed.operands.front();

    auto contents = std::make_unique<rivure::ListTextContents>();
    rivure::ListTextError error;
    if (!readListText(parsed.operands.front(), *contents, error)) {
        error.what = cli::shownName(error.what);
        return fail(cli::CannotUse, rivure::listTextErrorMessage(file, error));
    }

    const std::optional<rivure::GamePaths> located = rivure::locateGame(gameDir);
    if (!located)
        return fail(cli::CannotUse,
                    "cannot tell where pgdpatch is installed; name the game with --game DIR");
    const rivure::GamePaths& paths = *located;

    // Held to the end of the run, from before the executable is read.
    std::unique_ptr<rivure::FileLock> lock;
    if (const std::optional<int> status = missingExecutable(paths))
        return *status;
    if (!dryRun) {
        std::string lockError;
        lock = rivure::lockForPatching(paths.GameExePath, LockWait, lockError);
        if (!lock)
            return fail(cli::NotWritten, lockError + "; nothing was changed");
    }

    auto game = std::make_unique<rivure::GameExecutable>();
    const rivure::ListLoadResult load = rivure::readGameExecutable(paths.GameExePath, *game);
    if (load.outcome != rivure::ListLoad::Loaded)
        return fail(cli::CannotUse, rivure::loadMessage(load) + "; nothing was changed");

    const std::unique_ptr<rivure::EquipmentCatalogue> catalogue =
        loadCatalogue(paths.EquipmentPath);
    if (catalogue)
        for (rivure::UnitWarning warning : rivure::checkUnits(*contents, *catalogue)) {
            warning.catalogueName = cli::shownName(warning.catalogueName);
            warning.line.name = cli::shownName(warning.line.name);
            warn(rivure::unitWarningMessage(file, warning));
        }

    rivure::RawList raw{};
    if (!rivure::packRawList(contents->list, raw))
        return fail(cli::CannotUse, file + ": the units do not fit the game's purchase list");

    std::vector<rivure::ListChange> changes = rivure::changesBetween(game->list, contents->list);
    const auto summary = [&](const std::string& heading) {
        print(heading + "\n");
        printSummary(changes, game->list, contents->list, *contents, catalogue.get());
    };
    if (changes.empty()) {
        summary("Nothing to change: " + file + " holds the purchase list of " + game->path + ".");
        return finish(cli::Done);
    }
    // A write packs the lists, which drops the units that stood behind a 0.
    changes = rivure::withHiddenUnits(changes, game->list);
    if (dryRun) {
        summary("Dry run: what applying " + file + " to " + game->path + " would change.");
        print("Dry run: nothing was changed.\n");
        return finish(cli::Done);
    }

    rivure::PatchReport report;
    switch (rivure::writeListIntoGame(*game, raw, report)) {
    case rivure::PatchOutcome::Written:
        break;
    case rivure::PatchOutcome::BackupUnusable:
        return fail(cli::CannotUse, report.error + "; nothing was changed");
    case rivure::PatchOutcome::BackupFailed:
    case rivure::PatchOutcome::WriteFailed:
    case rivure::PatchOutcome::Changed:
        return fail(cli::NotWritten, report.error + "; nothing was changed");
    case rivure::PatchOutcome::CheckFailed:
        return fail(report.restored ? cli::CheckFailed : cli::NotWritten, report.error);
    }
    changedGame =
        game->path + " holds the list of " + file + ", and its backup is " + report.backupPath;
    summary("Applied " + file + " to " + game->path + ":");
    if (report.backupMade)
        print("Backup: the original executable was copied to " + report.backupPath + ".\n");
    else
        print("Backup: " + report.backupPath + " exists already and was kept.\n");
    print("Checked: read back as the editor reads it, the game's list is the list of " + file +
          ".\n");
    return finish(cli::Done);
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader of standard output that went away is a failed write, told and
    // followed by the lock's release, not a death part way through the run.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    int status = run(argc, argv);
    // What could not be shown counts as a failure: the user was not told.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int failure = errno;
        std::fprintf(stderr, "pgdpatch: cannot write standard output: %s\n",
                     std::strerror(failure));
        std::fflush(stderr);
        status = status != cli::Done   ? status
                 : changedGame.empty() ? cli::NotWritten
                                       : cli::NotShown;
    } else if (std::fflush(stderr) != 0 || std::ferror(stderr)) {
        status = status == cli::Done ? cli::NotWritten : status;
    }
    cli::holdOwnConsole();
    return status;
}
