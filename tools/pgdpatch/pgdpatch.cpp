// pgdpatch: writes the purchase list of an ASCII DRAV file into the game
// executable, keeping a backup and changing no other byte.

#include "dravfile/reader.h"
#include "dravfile/unit_check.h"
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_apply.h"
#include "model/countries.h"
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
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace cli = rivure::cli;

// Puts the list of a DRAV file into a game's executable, or puts the executable's backup back. run
// sends the command line to apply or restore; apply reads the file, plans the change, checks the
// units and only then carries the plan out, and both turn outcomes into exit statuses through
// failure. Warnings and errors go to standard error at once, while the summary gathers in
// summaryText until finish writes it. changedGame must be set as soon as the executable has
// changed and before finish is called, because finish and main choose between NotWritten and
// NotShown by it.
constexpr std::array OwnOptions{
    cli::Option{"--dry-run", "", "", "change nothing; show what would be added and removed"},
    cli::Option{"--restore", "", "",
                "put the backup back over the executable (the backup is kept)"},
    cli::Option{"--force", "", "",
                "apply units that the equipment file does not hold (else refused)"},
};

// These texts must agree with the statuses that ExitStatuses, finish and main choose. NotShown has
// no row in ExitStatuses, since it depends on changedGame and not on an outcome.
constexpr std::array Statuses{
    cli::Status{cli::Done, "done: applied, restored, or nothing to change"},
    cli::Status{cli::CannotUse, "a game file, the DRAV file or the backup cannot be used;\n"
                                "     nothing was changed"},
    cli::Status{cli::BadUsage, "bad usage"},
    cli::Status{cli::NotWritten, "nothing could be written: the output, or the game's executable\n"
                                 "     (which then was not changed, unless the message says where\n"
                                 "     its backup is)"},
    cli::Status{cli::CheckFailed, "the check after writing failed and the original was put back"},
    cli::Status{cli::NotShown, "the game was changed, but the summary could not be written;\n"
                               "     the message says what the game holds now"},
};

// FILE, or --restore alone.
constexpr cli::Syntax Syntax{.program = "pgdpatch",
                             .options = OwnOptions,
                             .operands = "FILE",
                             .mostOperands = 1,
                             .usage = "pgdpatch [--game DIR] [--dry-run] [--force] FILE\n"
                                      "       pgdpatch [--game DIR] --restore",
                             .statuses = Statuses};

std::string about() {
    return "Writes the purchase list (DRAV) of the ASCII DRAV file FILE into the game\n"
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
           "The game is found as the editor finds it: " +
           cli::gamePath("Exe", "Panzer.exe") + " and\n" + cli::gamePath("Dat", "Panzequp.eqp") +
           " in the parent of pgdpatch's own directory, in any letter\n"
           "case. The list is located in the executable exactly as the editor locates\n"
           "it; without it nothing is written.\n"
           "\n"
           "FILE is read in the form the editor writes, also after a hand edit (LF or\n"
           "CR LF line ends, blanks at line ends, unit numbers with or without leading\n"
           "zeros). The number on a unit line counts; its name is only compared with\n"
           "the equipment file, as is the unit's class, and a difference is a warning.\n"
           "A unit number that the equipment file does not hold (a typo, as a rule)\n"
           "is refused, unless the game's list holds it in that class list already\n"
           "or --force is given.\n"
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
}

// What the run prints on standard output, written in one piece and checked.
std::string summaryText;

// Only gathers text. A path that returns without calling finish shows none of it, so the
// successful ends of apply and restore go through finish.
void print(const std::string& text) {
    summaryText += text;
}

// message is UTF-8: its paths from cli::systemText, its names from
// cli::shownName.
int fail(int status, const std::string& message) {
    cli::writeText(stderr, "pgdpatch: " + message + "\n");
    return status;
}

void warn(const std::string& message) {
    cli::writeText(stderr, "pgdpatch: warning: " + message + "\n");
}

// A DRAV file is about 15 KB; standard input is read up to this bound.
constexpr std::size_t MostStandardInput = 1 << 20;

// Reads the DRAV file from path, or from standard input for "-".
rivure::ListTextResult readListText(const std::string& path, rivure::ListTextContents& contents) {
    if (path != "-")
        return rivure::readListTextFile(path, contents);
#ifdef _WIN32
    // Standard input starts in text mode on Windows, which turns CR LF into LF and takes a 0x1A
    // byte for the end of the file. Binary mode passes the bytes on as they are.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // One byte more than the bound, so that input of exactly 1048576 bytes is accepted while a
    // full buffer of 1048577 proves the input too long without reading the rest.
    std::vector<unsigned char> bytes(MostStandardInput + 1);
    std::size_t size = 0;
    while (size < bytes.size()) {
        // A pipe or terminal may deliver less than was asked for, so reading goes on behind the
        // bytes already held. A count of 0 means the end or an error, which ferror tells apart
        // after the loop.
        const std::size_t got = std::fread(bytes.data() + size, 1, bytes.size() - size, stdin);
        if (got == 0)
            break;
        size += got;
    }
    if (std::ferror(stdin)) {
        // Saved before the message is built, since the calls that build it may change errno.
        const int failure = errno;
        return {rivure::ListTextLoad::CannotRead,
                failure,
                path,
                0,
                0,
                std::string("cannot read: ") + std::strerror(failure)};
    }
    if (size > MostStandardInput)
        return {rivure::ListTextLoad::TooLarge,
                0,
                path,
                0,
                0,
                std::string("more than ") + std::to_string(MostStandardInput) +
                    " bytes; an ASCII DRAV file is about 15 KB"};
    // Only the size bytes that were read are passed on; the zero-filled rest of the buffer is not
    // part of the input.
    rivure::MemoryStream in(std::span<const unsigned char>(bytes.data(), size));
    return rivure::readListText(in, contents);
}

// The equipment catalogue when it could be loaded, for the checks and names;
// nothing, after a warning, when it cannot.
std::unique_ptr<rivure::EquipmentCatalogue> loadCatalogue(const std::string& path) {
    auto equipment = std::make_unique<rivure::EquipmentCatalogue>();
    const rivure::EquipmentLoadResult result = rivure::loadEquipmentFile(path, *equipment);
    if (result.outcome != rivure::EquipmentLoad::Loaded) {
        warn(cli::systemText(rivure::equipmentLoadMessage(result)) +
             "; the units' classes and names are not checked");
        // Null is an accepted result, not a failure of the run: checkUnits then returns without
        // refusing a unit, and unitNameFor is called without a catalogue.
        return nullptr;
    }
    return equipment;
}

// Adds one section for each changed class list and a closing line on free slots to the summary.
// catalogue may be null; contents is passed along as another source of unit names.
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
        // A change can hold no unit at all: when a list of 5, 7 becomes 7, 5, nothing is added or
        // removed, yet the lists differ.
        if (change.added.empty() && change.removed.empty() && change.hidden.empty()) {
            print(": the same units in another order\n");
            continue;
        }
        print(":\n");
        // The labels are padded to seven characters, so the unit numbers after \"added  \" and
        // \"removed\" start in the same column.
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
    if (cli::writeText(stdout, summaryText))
        return status;
    // Taken before clearerr and fail run, as either may change errno.
    const std::string reason = std::string("cannot write standard output: ") + std::strerror(errno);
    // main tests the stream's error flag after run returns. Left set, it would bring a second
    // message about the same failure.
    std::clearerr(stdout); // told here, once
    if (!changedGame.empty())
        return fail(cli::NotShown, reason + "; the game was changed: " + changedGame);
    return fail(cli::NotWritten, reason);
}

// The exit status of each outcome of the apply use case.
constexpr std::array<std::pair<rivure::ApplyOutcome, int>, 16> ExitStatuses{{
    {rivure::ApplyOutcome::Ready, cli::Done},
    {rivure::ApplyOutcome::NothingToChange, cli::Done},
    {rivure::ApplyOutcome::Applied, cli::Done},
    {rivure::ApplyOutcome::Restored, cli::Done},
    {rivure::ApplyOutcome::AlreadyRestored, cli::Done},
    {rivure::ApplyOutcome::NoExecutable, cli::CannotUse},
    {rivure::ApplyOutcome::NotLocked, cli::NotWritten},
    {rivure::ApplyOutcome::CannotRead, cli::CannotUse},
    {rivure::ApplyOutcome::DoesNotFit, cli::CannotUse},
    {rivure::ApplyOutcome::NoBackup, cli::CannotUse},
    {rivure::ApplyOutcome::BackupUnusable, cli::CannotUse},
    {rivure::ApplyOutcome::BackupFailed, cli::NotWritten},
    {rivure::ApplyOutcome::WriteFailed, cli::NotWritten},
    {rivure::ApplyOutcome::Changed, cli::NotWritten},
    {rivure::ApplyOutcome::CheckFailed, cli::CheckFailed},
    {rivure::ApplyOutcome::CheckFailedLeft, cli::NotWritten},
}};

// Searches the table for the outcome. One without a row counts as NotWritten, so an outcome added
// to the enumeration but forgotten here is reported as a failure and not as success.
int statusOf(rivure::ApplyOutcome outcome) {
    for (const auto& [listed, status] : ExitStatuses)
        if (listed == outcome)
            return status;
    return cli::NotWritten;
}

// Nothing means that no --game was given, and locateGame then has to find the game from the tool's
// own place. failure passes the same value to placementHint, so the hint fits the way the game was
// looked for.
std::optional<std::string> gameDirOf(const cli::Parsed& parsed) {
    if (const std::string* dir = parsed.value("--game"))
        return *dir;
    return std::nullopt;
}

// The failure a result tells, or nothing when it succeeded. file names the
// DRAV file in messages.
std::optional<int> failure(const rivure::ApplyResult& result, const cli::Parsed& parsed,
                           const rivure::GamePaths& paths, const std::string& file = "") {
    const int status = statusOf(result.outcome);
    // Success is judged by the status, so Ready, NothingToChange, Applied, Restored and
    // AlreadyRestored all give nothing. A caller that must tell them apart has to look at
    // result.outcome itself.
    if (status == cli::Done)
        return std::nullopt;
    const std::string error = cli::systemText(result.error);
    // This failure concerns the list in the DRAV file, so the message opens with that file's name
    // instead of leaving the reader to suspect the executable.
    if (result.outcome == rivure::ApplyOutcome::DoesNotFit)
        return fail(status, file + ": " + error);
    if (result.outcome == rivure::ApplyOutcome::NoExecutable)
        return fail(status, error + cli::placementHint(gameDirOf(parsed), paths));
    return fail(status, error);
}

int restore(const cli::Parsed& parsed, const rivure::GamePaths& paths) {
    const rivure::ApplyResult result = rivure::restoreGame(paths);
    // The condition asks whether a status is present, not whether it is nonzero.
    if (const std::optional<int> status = failure(result, parsed, paths))
        return *status;
    const std::string exe = cli::systemText(result.exePath);
    const std::string backup = cli::systemText(result.report.backupPath);
    // AlreadyRestored also gets this far, but it changed nothing and leaves changedGame empty. If
    // the summary then cannot be written, a real restore ends with NotShown and this case with
    // NotWritten.
    if (result.outcome == rivure::ApplyOutcome::Restored)
        changedGame = exe + " holds the bytes of its backup " + backup;
    if (result.outcome == rivure::ApplyOutcome::Restored)
        print("Restored " + exe + " from its backup " + backup + "; the backup was kept.\n");
    else
        print("Nothing to restore: " + exe + " holds the bytes of its backup " + backup + ".\n");
    return finish(cli::Done);
}

std::optional<rivure::GamePaths> located(const cli::Parsed& parsed) {
    return rivure::locateGame(gameDirOf(parsed));
}

int cannotLocate() {
    return fail(cli::CannotUse,
                "cannot tell where pgdpatch is installed; name the game with --game DIR");
}

// Warns of the units that the equipment catalogue gives another class or
// name, the first few of each kind; refuses (with the status) a unit that it
// does not hold, unless --force or the game's list holds it there already.
std::optional<int> checkUnits(const cli::Parsed& parsed, const std::string& file,
                              const rivure::ListTextContents& contents,
                              const rivure::EquipmentCatalogue* catalogue,
                              const rivure::PurchaseList& current) {
    if (!catalogue)
        return std::nullopt;
    std::vector<rivure::UnitWarning> warnings = rivure::checkUnits(contents, *catalogue, &current);
    // Names are put into their shown form before any message is built, because the refusal and the
    // warnings below both quote them and fail expects UTF-8.
    for (rivure::UnitWarning& warning : warnings) {
        warning.catalogueName = cli::shownName(warning.catalogueName);
        warning.line.name = cli::shownName(warning.line.name);
    }
    if (const std::vector<const rivure::UnitWarning*> refused = rivure::refusals(warnings);
        !refused.empty() && !parsed.has("--force")) {
        // Only the first refused line is quoted in full. With three refused units, the message
        // adds \"(and 2 more lines like it)\".
        std::string more;
        if (refused.size() > 1)
            more = " (and " + std::to_string(refused.size() - 1) + " more lines like it)";
        return fail(cli::CannotUse, rivure::unitWarningMessage(file, *refused.front()) + more +
                                        "; --force applies it all the same");
    }
    // Reached when no unit is refused or --force is given, and in the second case the units that
    // would have been refused are listed among the warnings. The number beside each line is its
    // kind of problem, by which summedUp can shorten each kind separately.
    std::vector<std::pair<int, std::string>> lines;
    for (const rivure::UnitWarning& warning : warnings)
        lines.emplace_back(static_cast<int>(warning.problem),
                           "pgdpatch: warning: " + rivure::unitWarningMessage(file, warning));
    for (const std::string& line : cli::summedUp(lines, "pgdpatch: warning: " + file + ": "))
        cli::writeText(stderr, line + "\n");
    return std::nullopt;
}

// The order matters: everything that can refuse the file comes before carryOut, so a bad file, an
// unknown unit or a failed plan ends the run while the game is unchanged. The file is read even
// before the game is located, so its errors are reported first.
int apply(const cli::Parsed& parsed) {
    // The file as messages name it.
    const std::string& operand = parsed.operands.front();
    // For messages only; the file is opened by operand, since the converted text need not be a
    // usable path.
    const std::string file = operand == "-" ? "standard input" : cli::systemText(operand);
    // Without this prompt, a run waiting for typed input would look as if it hung. Piped input
    // gets none.
    if (operand == "-" && cli::isTerminal(stdin))
        cli::writeText(stderr, cli::OnWindows ? "pgdpatch: reading the DRAV file from standard "
                                                "input; end it with Ctrl+Z and Enter\n"
                                              : "pgdpatch: reading the DRAV file from standard "
                                                "input; end it with Ctrl+D\n");
    auto contents = std::make_unique<rivure::ListTextContents>();
    if (rivure::ListTextResult read = readListText(operand, *contents);
        read.outcome != rivure::ListTextLoad::Loaded) {
        // The result carries the raw operand as its path. Replacing it makes the message say
        // \"standard input\" instead of - and keeps the text in UTF-8.
        read.path = file;
        read.what = cli::shownName(read.what);
        return fail(cli::CannotUse, rivure::listTextLoadMessage(read));
    }
    const std::optional<rivure::GamePaths> paths = located(parsed);
    if (!paths)
        return cannotLocate();
    const bool dryRun = parsed.has("--dry-run");
    const rivure::ApplyPlan plan = rivure::planApply(
        *paths, contents->list, dryRun ? rivure::ApplyMode::DryRun : rivure::ApplyMode::Write);
    std::unique_ptr<rivure::EquipmentCatalogue> catalogue;
    // The plan may hold the game's list even when its result is a failure. Checking the units
    // before that result means a mistyped unit number is reported ahead of, for example, a list
    // that does not fit. Without a game there is no current list to compare with, and the check is
    // skipped.
    if (plan.game) {
        catalogue = loadCatalogue(paths->EquipmentPath);
        if (const std::optional<int> status =
                checkUnits(parsed, file, *contents, catalogue.get(), plan.game->list))
            return *status;
    }
    // Everything below uses plan.game without testing it, and so relies on a successful plan
    // holding a game. Keep this return ahead of those uses.
    if (const std::optional<int> status = failure(plan.result, parsed, *paths, file))
        return *status;
    const auto summary = [&](const std::string& heading) {
        print(heading + "\n");
        // The old side is the list held by the plan and the new side the one from the DRAV file;
        // the executable is not read again for the summary. The same call therefore serves a dry
        // run and a finished write.
        printSummary(plan.changes, plan.game->list, contents->list, *contents, catalogue.get());
    };
    const std::string exe = cli::systemText(plan.game->path);
    // Tested before dryRun, so a dry run that finds no difference gets this heading too.
    if (plan.result.outcome == rivure::ApplyOutcome::NothingToChange) {
        summary("Nothing to change: " + file + " holds the purchase list of " + exe + ".");
        return finish(cli::Done);
    }
    // The last exit before the write. changedGame is still empty here, so a summary that cannot be
    // written ends with NotWritten.
    if (dryRun) {
        summary("Dry run: what applying " + file + " to " + exe + " would change.");
        print("Dry run: nothing was changed.\n");
        return finish(cli::Done);
    }
    const rivure::ApplyResult applied = rivure::carryOut(plan);
    if (const std::optional<int> status = failure(applied, parsed, *paths))
        return *status;
    const std::string backup = cli::systemText(applied.report.backupPath);
    // Set as soon as carryOut has succeeded and before any summary is written. Set later, a failed
    // write of the summary would be reported as if the game were unchanged.
    changedGame = exe + " holds the list of " + file + ", and its backup is " + backup;
    summary("Applied " + file + " to " + exe + ":");
    if (applied.report.backupMade)
        print("Backup: the original executable was copied to " + backup + ".\n");
    else
        print("Backup: " + backup + " exists already and was kept.\n");
    print("Checked: read back as the editor reads it, the game's list is the list of " + file +
          ".\n");
    return finish(cli::Done);
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const cli::Parsed parsed = cli::parseCommandLine(Syntax, arguments);
    // Help and version text take the same way out as a summary, through print and finish, so a
    // failed write of them also gives a failure status.
    if (parsed.action == cli::Parsed::Action::ShowHelp)
        print(cli::helpPage(Syntax, about()));
    if (parsed.action == cli::Parsed::Action::ShowVersion)
        print(cli::versionText("pgdpatch"));
    if (parsed.action == cli::Parsed::Action::BadUsage)
        return cli::reportBadUsage(Syntax, parsed.error);
    if (parsed.action != cli::Parsed::Action::Run)
        return finish(cli::Done);
    // A missing FILE is tested twice below: first for a window of the tool's own, where advice to
    // drop a file helps more than a usage report, then for a run from a shell.
    if (!parsed.has("--restore")) {
        // Started by a double-click, whose users drop files on it.
        if (parsed.operands.empty() && cli::inOwnConsole())
            return fail(cli::BadUsage,
                        "drop a DRAV file on pgdpatch.exe, or give its name: pgdpatch FILE");
        if (parsed.operands.empty())
            return cli::reportBadUsage(
                Syntax, "name the ASCII DRAV file to apply (- reads standard input)");
        return apply(parsed);
    }
    // Options that mean nothing to a restore are refused, not ignored. Otherwise --restore
    // --dry-run would really replace the executable.
    if (!parsed.operands.empty() || parsed.has("--dry-run") || parsed.has("--force"))
        return cli::reportBadUsage(Syntax, "--restore takes no FILE, --dry-run or --force");
    const std::optional<rivure::GamePaths> paths = located(parsed);
    return paths ? restore(parsed, *paths) : cannotLocate();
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
        // Saved before writeText runs, which may change errno.
        const int failure = errno;
        cli::writeText(stderr, cli::systemText(std::string("pgdpatch: cannot write standard "
                                                           "output: ") +
                                               std::strerror(failure) + "\n"));
        // An earlier failure keeps its own status, as it tells more. A status of Done becomes
        // NotWritten while changedGame is empty, and NotShown once the executable has been
        // changed.
        status = status != cli::Done   ? status
                 : changedGame.empty() ? cli::NotWritten
                                       : cli::NotShown;
    } else if (std::fflush(stderr) != 0 || std::ferror(stderr)) {
        status = status == cli::Done ? cli::NotWritten : status;
    }
    // Comes after both streams are flushed, so the messages are out before a console window of the
    // tool's own is held.
    cli::holdOwnConsole();
    return status;
}
