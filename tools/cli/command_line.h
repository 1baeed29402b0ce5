#pragma once

// The command-line manners that pgdlist and pgdpatch share: one parser,
// driven by a table of each tool's options, the options every tool takes,
// and one meaning per exit status.

#include "gamefiles/game_locations.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rivure::cli {

// One meaning per status across the tools; the same fault gives the same
// status in each.
enum ExitStatus : int {
    Done = 0,        // done, or nothing to do
    CannotUse = 1,   // a game file or the input file cannot be used
    BadUsage = 2,    // the command line is wrong
    NotWritten = 3,  // nothing could be written; the game was not changed
    CheckFailed = 4, // the check after writing failed and the original was put back
    NotShown = 5,    // the game was changed, but its summary could not be written
};

// A status a tool can exit with, and its meaning in that tool's --help.
struct Status {
    ExitStatus status;
    std::string_view meaning; // one or more lines, the later ones indented by 5
};

struct Option {
    std::string_view name;  // "--game", "-o"
    std::string_view alias; // another name for it ("-h"), or empty
    std::string_view value; // the value's name ("DIR"); empty for a flag
    std::string_view help;  // one line for --help
};

// --help (also -h, and /? on Windows), --version and --game DIR: every
// tool's first options.
std::span<const Option> commonOptions();

struct Syntax {
    std::string_view program;        // "pgdpatch"
    std::span<const Option> options; // the tool's own, after the common ones
    std::string_view operands = {};  // "FILE" in the usage line, or empty
    std::size_t fewestOperands = 0;
    std::size_t mostOperands = 0;
    std::string_view missingOperand = {}; // the message when there are too few
    // The usage line's text after "usage: " where the one made from the
    // options would not say it (a tool used in two ways); else empty.
    std::string_view usage = {};
    std::span<const Status> statuses = {}; // every status the tool exits with
};

struct Parsed {
    enum class Action { Run, ShowHelp, ShowVersion, BadUsage };
    Action action = Action::Run;
    std::string error;                                      // BadUsage: what is wrong, in one line
    std::map<std::string, std::string, std::less<>> values; // by the option's name
    std::set<std::string, std::less<>> flags;
    std::vector<std::string> operands;

    bool has(std::string_view option) const;
    // The value given to option, or null.
    const std::string* value(std::string_view option) const;
};

#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif

// A path inside the game directory as the system writes it, for help texts:
// "Exe/Panzer.exe", on Windows "Exe\\Panzer.exe".
std::string gamePath(std::string_view directory, std::string_view file);

// Reads the arguments after the program's name. "--" ends the options; "-"
// is an operand; "--name=VALUE" gives a long option its value, "-oVALUE" a
// short one, as does the next argument; an option given twice, an unknown
// option, a missing value and a value given to a flag are bad usage,
// reported with the first one. --help and then --version win over everything
// else but "--". On Windows "-?" and "/?" ask for help too, and any other
// argument that begins with "/" and holds no further "/" or "\" is taken
// for an option ("/h": an unknown one), not for a file.
Parsed parseCommandLine(const Syntax& syntax, std::span<const std::string_view> arguments,
                        bool windows = OnWindows);

// "usage: pgdpatch [--game DIR] [--dry-run] FILE"
std::string usageLine(const Syntax& syntax);

// The table of every option of the tool, one per line, for --help.
std::string optionsHelp(const Syntax& syntax, bool windows = OnWindows);

// The tool's exit statuses, for --help.
std::string exitStatusHelp(const Syntax& syntax);

// Where to report a fault, for the end of --help.
std::string_view reportHelp();

// The whole of --help: the usage line, about (what the tool does), the
// options, the exit statuses and where to report a fault.
std::string helpPage(const Syntax& syntax, std::string_view about);

// "pgdlist (RIVUre) 0.2"
std::string versionLine(std::string_view program);

// What --version shows: the version line, then the licence line.
std::string versionText(std::string_view program);

// What a message about a game file that cannot be opened adds when the
// program found the game by its own location (no gameDir) and that directory
// holds neither Exe nor Dat: where RIVURE must be unpacked. Empty otherwise.
std::string placementHint(const std::optional<std::string>& gameDir, const GamePaths& paths);

// Says on standard error what is wrong with the command line, then the usage
// line; returns BadUsage.
ExitStatus reportBadUsage(const Syntax& syntax, std::string_view problem);

} // namespace rivure::cli
