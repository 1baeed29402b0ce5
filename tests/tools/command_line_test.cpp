/*
 * Checks the command-line parser and the texts made for it on two sample syntaxes: Lister has an
 * option that takes a value and accepts no operands, Patcher has a flag and needs exactly one
 * operand. Parsing is tested by a table whose rows hold a syntax, the arguments, whether Windows'
 * rules apply, and the result to expect; parse() turns a row into a call of parseCommandLine. The
 * other tests compare the usage line, the option list, the exit statuses and the help page of
 * these syntaxes, and the version texts, with literal text.
 */
#include "tools/cli/command_line.h"

#include "rivure_version.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace rivure::cli {
namespace {

// Neither option array holds --game, --help or --version, yet the cases below use them with both
// syntaxes: the parser supplies them itself.
constexpr std::array ListerOptions{Option{"-o", "", "FILE", "write to FILE"}};
// The last text holds a line break and five spaces. exitStatusHelp prints a text as it stands, so
// the continuation has to bring its own indent, which lines it up behind "  3  ".
constexpr std::array ListerStatuses{Status{Done, "done"}, Status{CannotUse, "a game file"},
                                    Status{BadUsage, "bad usage"},
                                    Status{NotWritten, "the output\n     or else"}};
// With mostOperands at 0 any operand is refused as "unexpected argument", so missingOperand can
// stay empty.
constexpr Syntax Lister{.program = "pgdlist",
                        .options = ListerOptions,
                        .operands = "",
                        .fewestOperands = 0,
                        .mostOperands = 0,
                        .missingOperand = "",
                        .statuses = ListerStatuses};
constexpr std::array PatcherOptions{Option{"--dry-run", "", "", "change nothing"}};
// One operand at least and one at most. The last text is the whole error message when the operand
// is missing. The statuses are left at their default, so this syntax is no use for testing
// exitStatusHelp.
constexpr Syntax Patcher{"pgdpatch", PatcherOptions, "FILE", 1, 1, "name the file"};

using Action = Parsed::Action;

// The members with defaults let a row stop early, but rows are filled by position: to expect a
// value for -o, a row has to give error, operands and game first, as in "", {}, "", "a.txt".
struct Case {
    const Syntax* syntax;
    std::vector<std::string_view> arguments;
    bool windows;
    Action action;
    // Compared in every row, so a row that leaves it empty also demands that no error is reported.
    std::string error = {};                 // BadUsage
    std::vector<std::string> operands = {}; // Run
    std::string game = {};                  // Run: the value of --game
    std::string output = {};                // Run: the value of -o
    bool dryRun = false;                    // Run
};

Parsed parse(const Case& c) {
    return parseCommandLine(*c.syntax, c.arguments, c.windows);
}

TEST(ParseCommandLine, EachManner) {
    // Some rows are easily misread. The second word of "--game --game" is the value of the first,
    // not a repeated option. "-o=a" gives "=a", because a value joined to a short option starts
    // right behind its letter. Under Windows' rules "/h" is an unknown option, while
    // "/games/a.txt" and "/games\a.txt", with a further separator, remain operands.
    const std::vector<Case> cases{
        {&Lister, {}, false, Action::Run},
        {&Lister, {"--help"}, false, Action::ShowHelp},
        {&Lister, {"-h"}, false, Action::ShowHelp},
        {&Lister, {"/?"}, true, Action::ShowHelp},
        {&Lister, {"/?"}, false, Action::BadUsage, "unexpected argument /?"},
        {&Patcher, {"/?"}, false, Action::Run, "", {"/?"}},
        {&Lister, {"--version"}, false, Action::ShowVersion},
        // Help wins over a mistake elsewhere on the line, and over --version.
        {&Lister, {"--frobnicate", "--help"}, false, Action::ShowHelp},
        {&Lister, {"--version", "-h"}, false, Action::ShowHelp},
        {&Lister, {"--game", "G"}, false, Action::Run, "", {}, "G"},
        {&Lister, {"--game=G"}, false, Action::Run, "", {}, "G"},
        {&Lister, {"--game=a=b"}, false, Action::Run, "", {}, "a=b"},
        {&Lister, {"--game", "--game"}, false, Action::Run, "", {}, "--game"},
        {&Lister, {"--game"}, false, Action::BadUsage, "--game needs a value (DIR)"},
        {&Lister, {"--game="}, false, Action::BadUsage, "--game needs a value (DIR)"},
        {&Lister,
         {"--game", "a", "--game", "b"},
         false,
         Action::BadUsage,
         "--game is given more than once"},
        {&Lister,
         {"--game=a", "--game", "a"},
         false,
         Action::BadUsage,
         "--game is given more than once"},
        {&Lister, {"-o", "a", "-o", "b"}, false, Action::BadUsage, "-o is given more than once"},
        {&Lister, {"-o", "-"}, false, Action::Run, "", {}, "", "-"},
        {&Lister, {"-oa.txt"}, false, Action::Run, "", {}, "", "a.txt"},
        {&Lister, {"-o-"}, false, Action::Run, "", {}, "", "-"},
        {&Lister, {"-o=a"}, false, Action::Run, "", {}, "", "=a"},
        {&Lister, {"-oa", "-o", "b"}, false, Action::BadUsage, "-o is given more than once"},
        {&Lister, {"-hx"}, false, Action::BadUsage, "unknown option -hx"},
        // Windows' own ways of asking for help, and its switches.
        {&Lister, {"-?"}, true, Action::ShowHelp},
        {&Lister, {"-?"}, false, Action::BadUsage, "unknown option -?"},
        {&Patcher, {"/h"}, true, Action::BadUsage, "unknown option /h"},
        {&Patcher, {"/dry-run", "a.txt"}, true, Action::BadUsage, "unknown option /dry-run"},
        {&Patcher, {"/h"}, false, Action::Run, "", {"/h"}},
        {&Patcher, {"--", "/h"}, true, Action::Run, "", {"/h"}},
        {&Patcher, {"--", "/?"}, true, Action::Run, "", {"/?"}},
        {&Patcher, {"/games/a.txt"}, true, Action::Run, "", {"/games/a.txt"}},
        {&Patcher, {"/games\\a.txt"}, true, Action::Run, "", {"/games\\a.txt"}},
        {&Lister, {"-o"}, false, Action::BadUsage, "-o needs a value (FILE)"},
        {&Lister, {"-x"}, false, Action::BadUsage, "unknown option -x"},
        {&Lister, {"--"}, false, Action::Run},
        {&Lister, {"--", "-o"}, false, Action::BadUsage, "unexpected argument -o"},
        {&Patcher, {}, false, Action::BadUsage, "name the file"},
        {&Patcher, {"a.txt"}, false, Action::Run, "", {"a.txt"}},
        {&Patcher, {"-"}, false, Action::Run, "", {"-"}},
        {&Patcher, {"--dry-run", "--", "--help"}, false, Action::Run, "", {"--help"}, "", "", true},
        {&Patcher, {"--", "-"}, false, Action::Run, "", {"-"}},
        {&Patcher, {"a.txt", "b.txt"}, false, Action::BadUsage, "unexpected argument b.txt"},
        {&Patcher,
         {"--dry-run", "--dry-run", "a"},
         false,
         Action::BadUsage,
         "--dry-run is given more than once"},
        {&Patcher, {"--dry-run=yes", "a"}, false, Action::BadUsage, "--dry-run takes no value"},
        {&Patcher, {"-o", "x", "a"}, false, Action::BadUsage, "unknown option -o"},
        // The first mistake is the one reported.
        {&Patcher, {"-x", "--dry-run", "--dry-run"}, false, Action::BadUsage, "unknown option -x"},
    };
    for (const Case& c : cases) {
        std::string line;
        // The inner += returns the string itself, so the argument lands behind the space. For
        // {"--game", "G"} the trace reads "pgdlist --game G".
        for (const std::string_view argument : c.arguments)
            (line += " ") += argument;
        SCOPED_TRACE(std::string(c.syntax->program) + line + (c.windows ? " (Windows)" : ""));
        const Parsed parsed = parse(c);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.error, c.error);
        // Rows that end in help, version or an error say nothing about operands and values, so the
        // comparisons below would test columns nobody filled in.
        if (c.action != Action::Run)
            continue;
        EXPECT_EQ(parsed.operands, c.operands);
        // A null pointer is turned into an empty string, so a row with an empty column expects the
        // option to be absent or empty and cannot tell the two apart.
        const std::string* game = parsed.value("--game");
        EXPECT_EQ(game ? *game : "", c.game);
        const std::string* output = parsed.value("-o");
        EXPECT_EQ(output ? *output : "", c.output);
        EXPECT_EQ(parsed.has("--dry-run"), c.dryRun);
    }
}

TEST(UsageLine, NamesEveryOptionButHelpAndVersion) {
    // Square brackets mark what may be left out. --game comes before the tool's own options, and
    // Patcher's required operand stands last without brackets.
    EXPECT_EQ(usageLine(Lister), "usage: pgdlist [--game DIR] [-o FILE]");
    EXPECT_EQ(usageLine(Patcher), "usage: pgdpatch [--game DIR] [--dry-run] FILE");
}

TEST(OptionsHelp, ListsEveryOptionOnItsOwnLine) {
    // The line feed put in front lets the first line be found by the same pattern as the others,
    // "\n" and then the option, so an option named in mid-line does not count.
    const std::string help = std::string("\n").append(optionsHelp(Patcher, false));
    for (const char* line :
         {"  --help, -h ", "  --version ", "  --game DIR ", "  --dry-run ", "  -- "})
        EXPECT_NE(help.find(std::string("\n") + line), std::string::npos) << line << "\n" << help;
    // The slash form is listed only when Windows' help is asked for, since elsewhere "/?" is an
    // ordinary argument.
    EXPECT_EQ(help.find("/?"), std::string::npos);
    EXPECT_NE(optionsHelp(Patcher, true).find("--help, -h, -?, /?"), std::string::npos);
    // A short option with a value says that it may be joined to it.
    EXPECT_NE(optionsHelp(Lister, false).find(" -oFILE."), std::string::npos);
    EXPECT_EQ(help.find("-oFILE"), std::string::npos);
}

TEST(VersionLine, IsTheProjectsVersion) {
    EXPECT_EQ(versionLine("pgdlist"), std::string("pgdlist (RIVUre) ") + RIVURE_VERSION);
    const std::string text = versionText("pgdlist");
    EXPECT_EQ(text, versionLine("pgdlist") + "\n" RIVURE_LICENCE_LINE "\n");
}

TEST(ExitStatusHelp, GivesEachOfTheToolsStatusesAndNoOther) {
    EXPECT_EQ(exitStatusHelp(Lister), "Exit status:\n"
                                      "  0  done\n"
                                      "  1  a game file\n"
                                      "  2  bad usage\n"
                                      "  3  the output\n"
                                      "     or else\n");
}

TEST(HelpText, EndsWithWhereToReportAFault) {
    const std::string help = helpPage(Lister, "About.\n");
    // The text passed in ends with its own line feed, and helpPage adds one more for the blank
    // line before the next section.
    EXPECT_TRUE(help.starts_with(usageLine(Lister) + "\n\nAbout.\n\n")) << help;
    EXPECT_NE(help.find(exitStatusHelp(Lister)), std::string::npos) << help;
    EXPECT_TRUE(
        help.ends_with("\nTo report a fault, see \"Reporting a fault\" in RIVUre's README.\n"))
        << help;
}

} // namespace
} // namespace rivure::cli
