#include "tools/cli/command_line.h"

#include "tools/cli/console.h"

#include "rivure_version.h"

#include <array>

namespace rivure::cli {

namespace {

constexpr std::array CommonOptions{
    Option{"--help", "-h", "", "show this text and exit"},
    Option{"--version", "", "", "show the version and exit"},
    Option{"--game", "", "DIR", "use the game in DIR instead of the one this program is in"},
};

const Option* findOption(const Syntax& syntax, std::string_view name) {
    for (const std::span<const Option> table : {commonOptions(), syntax.options})
        for (const Option& option : table)
            if (name == option.name || (!option.alias.empty() && name == option.alias))
                return &option;
    return nullptr;
}

} // namespace

std::span<const Option> commonOptions() {
    return CommonOptions;
}

bool Parsed::has(std::string_view option) const {
    return flags.contains(option) || values.contains(option);
}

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
    const auto badUsage = [&](std::string what) {
        if (error.empty())
            error = std::move(what);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            if (windows && !optionsEnded && argument == "/?")
                help = true;
            else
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
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
                hasInlineValue = true;
            }
        }
        const Option* option = findOption(syntax, name);
        if (option == nullptr) {
            badUsage(std::string("unknown option ").append(argument));
            continue;
        }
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
        const std::string_view value = hasInlineValue             ? inlineValue
                                       : i + 1 < arguments.size() ? arguments[++i]
                                                                  : "";
        if (value.empty())
            badUsage(key + " needs a value (" + std::string(option->value) + ")");
        else
            parsed.values.emplace(key, value);
    }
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
    if (error.empty() && parsed.operands.size() > syntax.mostOperands)
        error = "unexpected argument " + parsed.operands[syntax.mostOperands];
    if (!error.empty()) {
        parsed.action = Parsed::Action::BadUsage;
        parsed.error = std::move(error);
    }
    return parsed;
}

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

std::string optionsHelp(const Syntax& syntax, bool windows) {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const std::span<const Option> table : {commonOptions(), syntax.options})
        for (const Option& option : table) {
            std::string names(option.name);
            if (!option.alias.empty())
                (names += ", ") += option.alias;
            if (option.name == "--help" && windows)
                names += ", /?";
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
        text += "  " + names + std::string(width - names.size() + 2, ' ');
        text += help;
        text += '\n';
    }
    text += "  A long option's value may also follow an \"=\": --game=DIR.\n";
    return text;
}

std::string_view exitStatusHelp() {
    return "Exit status:\n"
           "  0  done, or nothing to change\n"
           "  1  a game file, the input file or the backup cannot be used\n"
           "  2  bad usage\n"
           "  3  nothing could be written: the output, or the game's executable (which\n"
           "     then was not changed, unless the message says where its backup is)\n"
           "  4  pgdpatch: the check after writing failed and the original was put back\n"
           "  5  pgdpatch: the game was changed, but the summary could not be written\n";
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " (RIVUre) " + RIVURE_VERSION;
}

std::string versionText(std::string_view program) {
    return versionLine(program) + "\n" RIVURE_LICENCE_LINE "\n";
}

std::string placementHint(const std::optional<std::string>& gameDir, const GamePaths& paths) {
    if (gameDir || !holdsNoGame(paths))
        return {};
    return "; unpack RIVURE in the game directory, beside its Exe and Dat directories, or name "
           "the game with --game DIR";
}

ExitStatus reportBadUsage(const Syntax& syntax, std::string_view problem) {
    std::string text(syntax.program);
    text.append(": ").append(problem).append("\n").append(usageLine(syntax)).append("\n");
    writeText(stderr, shownMessage(text));
    return BadUsage;
}

} // namespace rivure::cli
