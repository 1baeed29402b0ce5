/*
 * Reads a program's arguments against its Syntax table and words its usage line, help page,
 * version text and error report. The parser and the help texts walk the same two tables, the
 * shared options and then the program's own, so an option added to a table is both accepted and
 * described. parseCommandLine prints nothing: it returns a Parsed whose action tells the caller
 * what to do, and for bad usage the caller can pass the error to reportBadUsage.
 */
#include "tools/cli/command_line.h"

#include "platform/path_text.h"
#include "tools/cli/console.h"

#include "rivure_version.h"

#include <array>

namespace rivure::cli {

namespace {

// commonOptions hands out a span over this array, which lives as long as the program.
// parseCommandLine and usageLine compare with the names --help and --version, so renaming either
// here means changing them too.
constexpr std::array SharedOptions{
    Option{"--help", "-h", "", "show this text and exit"},
    Option{"--version", "", "", "show the version and the licence, and exit"},
    Option{"--game", "", "DIR", "use the game in DIR instead of the one this program is in"},
};

// The shared table comes first, so a program's own option cannot replace one of the same name. The
// pointer leads into the table itself and is valid as long as that table is.
const Option* findOption(const Syntax& syntax, std::string_view name) {
    for (const std::span<const Option> table : {commonOptions(), syntax.options})
        for (const Option& option : table)
            if (name == option.name || (!option.alias.empty() && name == option.alias))
                return &option;
    return nullptr;
}

// A Windows command's switch ("/h", "/dry-run"): a "/" and a name with no
// further separator, unlike a path from the current drive's root such as
// "/games/my.txt".
bool isWindowsSwitch(std::string_view argument) {
    // A lone "/" is not a switch. "/tmp" is taken for one, while "/tmp/a" has a second separator
    // and passes as a path.
    return argument.size() > 1 && argument[0] == '/' &&
           argument.find_first_of("/\\", 1) == std::string_view::npos;
}

} // namespace

std::span<const Option> commonOptions() {
    return SharedOptions;
}

// Wants the option's main name: parsing files an alias under it, so after "-h" it is "--help" that
// is found.
bool Parsed::has(std::string_view option) const {
    return flags.contains(option) || values.contains(option);
}

// Null when the option was not given. The pointer leads into this Parsed and must not outlive it.
const std::string* Parsed::value(std::string_view option) const {
    const auto found = values.find(option);
    return found == values.end() ? nullptr : &found->second;
}

Parsed parseCommandLine(const Syntax& syntax, std::span<const std::string_view> arguments,
                        bool windows) {
    Parsed parsed;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    std::string error;
    // Keeps the first problem only, and the loop goes on after it, so that a later --help or
    // --version is still seen.
    const auto badUsage = [&](std::string what) {
        if (error.empty())
            error = std::move(what);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && windows && (argument == "/?" || argument == "-?")) {
            help = true;
            continue;
        }
        if (!optionsEnded && windows && isWindowsSwitch(argument)) {
            badUsage(std::string("unknown option ").append(argument));
            continue;
        }
        // This test comes before the one for "--", so a second "--" is an ordinary operand. A lone
        // "-" is an operand too.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            parsed.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument;
        std::string_view inlineValue;
        bool hasInlineValue = false;
        if (argument.starts_with("--")) {
            if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
                // Splits at the first equals sign: "--game=a=b" gives the value "a=b". "--game="
                // gives an empty value, which is reported below as missing.
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
                hasInlineValue = true;
            }
        } else if (const Option* joined = findOption(syntax, argument.substr(0, 2));
                   argument.size() > 2 && joined != nullptr && !joined->value.empty()) {
            // -oFILE
            name = argument.substr(0, 2);
            // "-oFILE" becomes "-o" with "FILE", provided -o takes a value. A flag's letters are
            // not split: "-hx" stays whole and is reported as unknown.
            inlineValue = argument.substr(2);
            hasInlineValue = true;
        }
        const Option* option = findOption(syntax, name);
        if (option == nullptr) {
            badUsage(std::string("unknown option ").append(argument));
            continue;
        }
        // The main name serves as key whichever spelling was used, so "-h --help" counts as a
        // repetition.
        const std::string key(option->name);
        if (parsed.has(key))
            badUsage(key + " is given more than once");
        if (option->value.empty()) {
            if (hasInlineValue)
                badUsage(key + " takes no value");
            else if (key == "--help")
                help = true;
            else if (key == "--version")
                version = true;
            parsed.flags.insert(key);
            continue;
        }
        // The next argument is taken whatever it looks like, and ++i keeps the loop from reading
        // it again: "--game --help" names a directory "--help" and shows no help. With nothing
        // left the value is empty and reported.
        const std::string_view value = hasInlineValue             ? inlineValue
                                       : i + 1 < arguments.size() ? arguments[++i]
                                                                  : "";
        if (value.empty())
            badUsage(key + " needs a value (" + std::string(option->value) + ")");
        else
            parsed.values.emplace(key, value);
    }
    // Help goes before version and both before errors, so "--bogus --help" shows the help. The
    // operands are not counted in either case.
    if (help) {
        parsed.action = Parsed::Action::ShowHelp;
        return parsed;
    }
    if (version) {
        parsed.action = Parsed::Action::ShowVersion;
        return parsed;
    }
    if (error.empty() && parsed.operands.size() < syntax.fewestOperands)
        error = std::string(syntax.missingOperand);
    // Operands count from 0, so with at most 2 allowed and 3 given, operands[2] is the first one
    // too many. The comparison above keeps the index in range.
    if (error.empty() && parsed.operands.size() > syntax.mostOperands)
        error = "unexpected argument " + parsed.operands[syntax.mostOperands];
    if (!error.empty()) {
        parsed.action = Parsed::Action::BadUsage;
        parsed.error = std::move(error);
    }
    return parsed;
}

// A usage text in syntax replaces the composed line entirely. Otherwise each option appears in
// brackets under its main name, as in "[--game DIR]", followed by the operands.
std::string usageLine(const Syntax& syntax) {
    std::string line = "usage: ";
    if (!syntax.usage.empty())
        return line += syntax.usage;
    line += syntax.program;
    for (const std::span<const Option> table : {commonOptions(), syntax.options})
        for (const Option& option : table) {
            if (option.name == "--help" || option.name == "--version")
                continue;
            line += " [";
            line += option.name;
            if (!option.value.empty())
                (line += " ") += option.value;
            line += "]";
        }
    if (!syntax.operands.empty()) {
        line += " ";
        line += syntax.operands;
    }
    return line;
}

// Collects all rows before writing any, since the column's width depends on the longest of them.
std::string optionsHelp(const Syntax& syntax, bool windows) {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const std::span<const Option> table : {commonOptions(), syntax.options})
        for (const Option& option : table) {
            std::string names(option.name);
            if (!option.alias.empty())
                (names += ", ") += option.alias;
            if (option.name == "--help" && windows)
                names += ", -?, /?";
            if (!option.value.empty())
                (names += " ") += option.value;
            rows.emplace_back(std::move(names), option.help);
        }
    rows.emplace_back("--", "end the options: every argument after it is a file name");
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    std::string text;
    for (const auto& [names, help] : rows) {
        // Pads to the widest name plus two: with a width of 17, a name of 10 characters gets 9
        // spaces.
        text += "  " + names + std::string(width - names.size() + 2, ' ');
        text += help;
        text += '\n';
    }
    text += "  A long option's value may also follow an \"=\": --game=DIR.\n";
    // Adds one example for each short option with a value, built from its own table entry: "-o"
    // and "FILE" give "-oFILE".
    for (const Option& option : syntax.options)
        if (!option.name.starts_with("--") && !option.value.empty()) {
            const std::string joined = std::string(option.name) + std::string(option.value);
            text += "  A short option's value may also follow it at once: " + joined + ".\n";
        }
    return text;
}

std::string exitStatusHelp(const Syntax& syntax) {
    std::string text = "Exit status:\n";
    for (const Status& status : syntax.statuses) {
        text += "  " + std::to_string(status.status) + "  ";
        text += status.meaning;
        text += '\n';
    }
    return text;
}

// Leaves out optionsHelp's windows argument, so the declaration's default decides whether "-?" and
// "/?" are listed.
std::string helpPage(const Syntax& syntax, std::string_view about) {
    return usageLine(syntax) + "\n\n" + std::string(about) + "\n" + optionsHelp(syntax) + "\n" +
           exitStatusHelp(syntax) + "\n" + std::string(reportHelp());
}

std::string gamePath(std::string_view directory, std::string_view file) {
    return std::string(directory) + PathSeparator + std::string(file);
}

std::string_view reportHelp() {
    return "To report a fault, see \"Reporting a fault\" in RIVUre's README.\n";
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " (RIVUre) " + RIVURE_VERSION;
}

std::string versionText(std::string_view program) {
    // The literals join at compile time, so RIVURE_LICENCE_LINE must be a string literal, not a
    // variable.
    return versionLine(program) + "\n" RIVURE_LICENCE_LINE "\n";
}

// Begins with a semicolon because it continues an error message. It is empty when the user named a
// directory, or when holdsNoGame says no for the paths.
std::string placementHint(const std::optional<std::string>& gameDir, const GamePaths& paths) {
    if (gameDir || !holdsNoGame(paths))
        return {};
    return "; unpack RIVURE in the game directory, beside its Exe and Dat directories, or name "
           "the game with --game DIR";
}

// Returns the exit status as well as writing the message, so a caller can end with its result
// directly.
ExitStatus reportBadUsage(const Syntax& syntax, std::string_view problem) {
    std::string text(syntax.program);
    text.append(": ").append(problem).append("\n").append(usageLine(syntax)).append("\n");
    writeText(stderr, systemText(text));
    return BadUsage;
}

} // namespace rivure::cli
