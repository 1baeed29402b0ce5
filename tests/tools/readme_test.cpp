// The README's tables of options and exit statuses against each tool's own
// --help: a row there is an option or a status the tool has, and the other
// way round.

#include "tests/support/process.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rivure {
namespace {

namespace fs = std::filesystem;

// The one test reads the README's option and status tables with tableOf, runs each tool with
// --help through helpOf, and compares the two as sets and maps, so a difference on either side
// fails. Both readers split their text with linesOf, which drops a carriage return at a line's end
// and keeps blank lines, since a blank line is what closes the status section of a help text. The
// table headings are matched as whole lines, so a README heading and its copy in the test must
// change together.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

// Only spaces are trimmed. For "  ab " the first kept index is 2 and the last 3, so 3 + 1 - 2 = 2
// characters are taken; a cell of spaces alone becomes empty.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// The cells of each row of the README's table whose heading row is heading.
std::vector<std::vector<std::string>> tableOf(const std::string& readme,
                                              const std::string& heading) {
    const std::vector<std::string> lines = linesOf(readme);
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != heading)
        ++at;
    // EXPECT, because gtest's ASSERT macros need a void function. A missing heading leaves at past
    // the end, the rows come back empty, and the caller's ASSERT_FALSE stops the test.
    EXPECT_LT(at, lines.size()) << "no table " << heading;
    // Two lines on from the heading skips the heading and the dashed rule under it; the first line
    // that doesn't start with a bar ends the table.
    for (at += 2; at < lines.size() && lines[at].starts_with('|'); ++at) {
        std::vector<std::string> cells;
        std::size_t from = 1;
        // Each cell runs from behind one bar to the next: "| a | b |" gives "a" from index 1 to
        // the bar at 4, then "b" up to the bar at 8. Text behind the last bar is no cell, and a
        // bar inside a cell would split it.
        for (std::size_t bar = lines[at].find('|', from); bar != std::string::npos;
             from = bar + 1, bar = lines[at].find('|', from))
            cells.push_back(trimmed(lines[at].substr(from, bar - from)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

struct Help {
    std::set<std::string> options;       // each line's first name
    std::map<int, std::string> statuses; // the meaning on one line
    std::string usage;
};

// Reads the help text in one pass: the first non-empty line is the usage, and inStatuses tells
// whether a line belongs to the status section or may name an option.
Help helpOf(const std::string& program) {
    const test::Outcome result = test::runProgram(program, {"--help"});
    EXPECT_EQ(result.status, 0) << result.err;
    Help help;
    bool inStatuses = false;
    int status = -1;
    for (const std::string& line : linesOf(result.out)) {
        if (help.usage.empty())
            help.usage = line;
        if (line == "Exit status:") {
            inStatuses = true;
            continue;
        }
        // A status line is two spaces, one digit, and the meaning from column 5, so "  0  done"
        // gives 0 and "done". Only one digit is read.
        if (inStatuses && line.size() > 5 && line.starts_with("  ") && std::isdigit(line[2])) {
            status = line[2] - '0';
            help.statuses[status] = line.substr(5);
        } else if (inStatuses && line.starts_with("     ") && status >= 0) {
            // A meaning wrapped onto a further line is joined with one space, so it can equal the
            // README's cell, which is on a single line.
            help.statuses[status] += " " + line.substr(5);
        } else if (inStatuses) {
            inStatuses = false;
        } else if (line.starts_with("  -")) {
            // The name ends at the first comma or space: "  -h, --help" gives "-h". With neither,
            // the count is huge and substr stops at the line's end.
            help.options.insert(line.substr(2, line.find_first_of(", ", 2) - 2));
        }
    }
    return help;
}

// The first name in backticks of a table's first cell: "--game" of
// "`--game DIR`, `--game=DIR`".
std::string firstName(const std::string& cell) {
    // In a cell without a backtick, npos + 1 wraps to 0, and the cell's first word is the name.
    const std::size_t from = cell.find('`') + 1;
    const std::string quoted = cell.substr(from, cell.find('`', from) - from);
    return quoted.substr(0, quoted.find(' '));
}

TEST(Readme, ListsEachToolsOptionsAndStatusesAsItsHelpDoes) {
    const std::string readme = demo::readBytes(RIVURE_README);
    const auto options = tableOf(readme, "| option or argument | tool | meaning |");
    const auto statuses = tableOf(readme, "| status | pgdlist | pgdpatch |");
    ASSERT_FALSE(options.empty());
    ASSERT_FALSE(statuses.empty());
    struct Tool {
        std::string name;
        std::string path;
        // The index of the tool's cell in a row of the status table, where cell 0 is the status
        // itself.
        std::size_t statusColumn;
    };
    for (const Tool& tool :
         {Tool{"pgdlist", PGDLIST_PATH, 1}, Tool{"pgdpatch", PGDPATCH_PATH, 2}}) {
        SCOPED_TRACE(tool.name);
        const Help help = helpOf(fs::absolute(tool.path).string());
        std::set<std::string> documented;
        for (const auto& row : options) {
            ASSERT_EQ(row.size(), 3u);
            if (row[1] != "both" && row[1] != tool.name)
                continue;
            const std::string name = firstName(row[0]);
            // A name without a dash is a plain argument, which the help shows in its usage line;
            // the space put before it keeps it from matching the tail of a longer word.
            if (name.starts_with('-'))
                documented.insert(name);
            else
                EXPECT_NE(help.usage.find(" " + name), std::string::npos) << help.usage;
        }
        EXPECT_EQ(documented, help.options);

        std::map<int, std::string> meanings;
        for (const auto& row : statuses) {
            ASSERT_EQ(row.size(), 3u);
            // An empty cell says that this tool doesn't have the status, so it must be absent from
            // the help as well.
            if (!row[tool.statusColumn].empty())
                meanings[std::stoi(row[0])] = row[tool.statusColumn];
        }
        EXPECT_EQ(meanings, help.statuses);
    }
}

} // namespace
} // namespace rivure
