/*
 * Checks the list-text reader by round trips: a purchase list is written to text by the writer,
 * the text is split into lines, edited, joined again and read back. Accepted texts must give the
 * original list; refused ones must give the expected line number and wording. The edits address
 * lines by index, so they depend on the layout the writer gives the small list: comment, country,
 * heading, then units from index 3. Further tests cover the size bounds, reading from a file
 * against reading from memory, and what a failed read leaves behind.
 */
#include "dravfile/reader.h"
#include "platform/byte_stream.h"

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/list_patch.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

namespace rivure {
namespace {

using Lines = std::vector<std::string>;

using test::catalogueOf;
using test::expectSameLists;
using test::smallList;

// Unit numbers start at 1 while the records start at index 0, hence the "- 1": unit 45 is record
// 44. The filler records make the catalogue long enough for unit 301 to be the last one.
std::unique_ptr<EquipmentCatalogue> smallCatalogue() {
    std::vector<demo::Record> records(301, {"Filler", 16});
    records[7 - 1] = {"Rifle Team", 0};
    records[45 - 1] = {"Ski Team", 0};
    records[230 - 1] = {"Scout Car", 2};
    records[301 - 1] = {"Truck", 15};
    return catalogueOf(records);
}

// The temporary catalogue lives until the full expression ends, so it outlasts the writer's call;
// the text is returned by value.
std::string textOf(const PurchaseList& list) {
    return listTextBytes(list, *smallCatalogue());
}

// Needs text in which the last line too ends in CR LF, as a missing pair would break the step to
// the next start. The final pair adds no empty line: "a\r\n\r\n" gives "a" and "", nothing more.
Lines splitLines(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The line end also follows the last line. Tests that want none after END therefore cut it off
// again: two bytes for CR LF, one for LF or CR.
std::string joinLines(const Lines& lines, const std::string& lineEnd = "\r\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + lineEnd;
    return text;
}

// The 1-based number of the n-th line (from 1) equal to text.
int lineNumberOf(const Lines& lines, const std::string& text, int n = 1) {
    // The count goes down only on a match, because && skips --n otherwise. For n = 2 the first
    // match leaves 1 and the second leaves 0, which returns that line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text && --n == 0)
            return static_cast<int>(i + 1);
    // A test that asks for a missing line is marked failed but goes on, with 0, which is no valid
    // 1-based number.
    ADD_FAILURE() << "no line " << text;
    return 0;
}

// Keeps the contents next to the result, so a test can look at either after a refusal; ok is
// derived from the outcome being Loaded.
struct Read {
    bool ok;
    std::unique_ptr<ListTextContents> contents;
    ListTextResult error;
};

// The stream is given a view of the text's bytes, so the text has to stay alive during the read. A
// reference parameter does, even when the caller passes a temporary.
Read readText(const std::string& text) {
    MemoryStream stream(
        std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    Read read{false, std::make_unique<ListTextContents>(), {}};
    read.error = readListText(stream, *read.contents);
    read.ok = read.error.outcome == ListTextLoad::Loaded;
    return read;
}

TEST(ListTextReader, ReadsTheFileTheEditorWritesWithItsNamesAndLines) {
    const auto list = smallList();
    const std::string text = textOf(*list);
    const Read read = readText(text);
    ASSERT_TRUE(read.ok) << read.error.line << ": " << read.error.what;
    expectSameLists(read.contents->list, *list, "editor's file");
    EXPECT_EQ(read.contents->comment, CommentLine);
    ASSERT_EQ(read.contents->unitLines.size(), 5u);
    const UnitLine& ski = read.contents->unitLines[1];
    EXPECT_EQ(ski.country, 0);
    EXPECT_EQ(ski.classIndex, 0);
    EXPECT_EQ(ski.unit, 45);
    EXPECT_EQ(ski.line, 5);
    EXPECT_EQ(ski.name, "Ski Team");
    EXPECT_EQ(read.contents->unitLines[4].line, lineNumberOf(splitLines(text), "     301 Truck"));
}

TEST(ListTextReader, AcceptsTheFileAfterAHandEdit) {
    const auto list = smallList();
    const Lines lines = splitLines(textOf(*list));
    struct Case {
        const char* what;
        std::function<std::string()> text;
    };
    // Each case builds its text when called, from the same unedited lines, so no edit carries over
    // into the next case. The list read must equal the original in every one.
    const std::vector<Case> cases{
        {"LF line ends", [&] { return joinLines(lines, "\n"); }},
        {"no line end after END",
         [&] {
             const std::string text = joinLines(lines);
             return text.substr(0, text.size() - 2);
         }},
        {"no line end after END, LF",
         [&] {
             const std::string text = joinLines(lines, "\n");
             return text.substr(0, text.size() - 1);
         }},
        {"blanks at every line end",
         [&] {
             std::string text;
             for (const std::string& line : lines)
                 text += line + " \t  \r\n";
             return text;
         }},
        {"mixed line ends",
         [&] {
             std::string text;
             // Even indexes get CR LF and odd ones LF, so the kind of line end changes at every
             // line and cannot be settled once from the first.
             for (std::size_t i = 0; i < lines.size(); ++i)
                 text += lines[i] + (i % 2 ? "\n" : "\r\n");
             return text;
         }},
        {"numbers without and with more leading zeros, other names",
         [&] {
             Lines edited = lines;
             // One line loses its name and the next gets a wrong one with extra zeros. The list
             // must still match, so the number alone decides the unit and the name is not checked
             // against the catalogue.
             edited[3] = "     7";
             edited[4] = "     0000045 Not The Catalogue Name";
             return joinLines(edited);
         }},
        {"another comment line",
         [&] {
             Lines edited = lines;
             edited[0] = "My own list, 1 March";
             return joinLines(edited);
         }},
        {"blank lines, blanks and ^Z after END",
         [&] { return joinLines(lines) + "\r\n   \r\n\t\r\n\x1A"; }},
        {"^Z right after END",
         [&] { return joinLines(lines).substr(0, joinLines(lines).size() - 2) + "\x1A"; }},
        {"CR line ends (old Macintosh editors)", [&] { return joinLines(lines, "\r"); }},
        {"CR line ends and no line end after END",
         [&] {
             const std::string text = joinLines(lines, "\r");
             return text.substr(0, text.size() - 1);
         }},
        {"blanks on the empty lines",
         [&] {
             // The empty lines that separate country blocks become three blanks, which must still
             // count as empty.
             Lines edited = lines;
             for (std::string& line : edited)
                 if (line.empty())
                     line = "   ";
             return joinLines(edited);
         }},
    };
    for (const Case& c : cases) {
        const Read read = readText(c.text());
        ASSERT_TRUE(read.ok) << c.what << ": line " << read.error.line << ": " << read.error.what;
        expectSameLists(read.contents->list, *list, c.what);
    }
}

TEST(ListTextReader, AcceptsTheLargestLists) {
    auto full = std::make_unique<PurchaseList>();
    // Fills one class list to its limit of 48. The unit added after the loop goes into the next
    // class, since this one has no room left.
    for (int n = 1; n <= ListEntries; ++n)
        full->AddUnit(4, 1, n);
    // The small catalogue ends at unit 301, so the highest number also covers a unit without a
    // record there.
    full->AddUnit(4, 2, HighestUnitNumber);
    Read read = readText(textOf(*full));
    ASSERT_TRUE(read.ok) << read.error.what;
    expectSameLists(read.contents->list, *full, "48 units and 32767");

    const demo::DemoGame game = demo::makeDemoGame();
    auto all = std::make_unique<PurchaseList>();
    ASSERT_TRUE(UnpackRawList(game.raw(), *all));
    // Makes sure the demo list really fills every slot; otherwise the round trip below would not
    // test the total limit.
    ASSERT_EQ(all->UsedSlots, TotalSlots);
    read = readText(listTextBytes(*all, *catalogueOf(game.equipment)));
    ASSERT_TRUE(read.ok) << read.error.what;
    expectSameLists(read.contents->list, *all, "451 units");
}

// One edit that must be refused. The edit takes the lines by value, so it can change them freely
// and the next case starts from the unedited text.
struct Refusal {
    const char* what;
    std::function<Lines(Lines)> edit;
    // The line reported: the n-th line equal to this text in the edited file,
    // or, when empty, the line after the last.
    std::string reportedLine;
    // Counts from 1. Zero together with an empty reportedLine selects the line after the last; an
    // empty text with a count above zero means a real empty line, as in the case with two empty
    // lines.
    int occurrence;
    std::string says;
};

TEST(ListTextReader, RefusesWhatTheEditorDoesNotWriteNamingTheLine) {
    const Lines lines = splitLines(textOf(*smallList()));
    const std::vector<Refusal> cases{
        {"no comment line",
         [](Lines l) {
             l.erase(l.begin());
             return l;
         },
         "Norway", 1, "expected the comment line before \"Norway\", found \"Norway\""},
        {"a missing heading",
         [](Lines l) {
             l.erase(l.begin() + 5);
             return l;
         },
         "  Recon ", 1, "expected a unit line or the heading \"Tank\", found \"  Recon\""},
        {"headings out of order",
         [](Lines l) {
             std::swap(l[5], l[6]);
             return l;
         },
         "  Recon ", 1, "expected a unit line or the heading \"Tank\", found \"  Recon\""},
        {"countries out of order",
         [](Lines l) {
             for (std::string& line : l)
                 if (line == "Italy")
                     line = "Poland";
             return l;
         },
         "Poland", 1, "expected the country \"Italy\", found \"Poland\""},
        {"no empty line between blocks",
         [](Lines l) {
             // Starts at 1 because the line before the match is the one erased, so i - 1 must
             // exist.
             for (std::size_t i = 1; i < l.size(); ++i)
                 if (l[i] == "United Kingdom")
                     l.erase(l.begin() + static_cast<long>(i) - 1);
             return l;
         },
         "United Kingdom", 1,
         "expected a unit line or an empty line before \"United Kingdom\", found \"United "
         "Kingdom\""},
        {"two empty lines",
         [](Lines l) {
             for (std::size_t i = 1; i < l.size(); ++i)
                 if (l[i] == "Italy") {
                     l.insert(l.begin() + static_cast<long>(i), "");
                     // The insertion pushes "Italy" to the next index. Without leaving here the
                     // loop would meet it again and insert empty lines without end.
                     break;
                 }
             return l;
         },
         "", 3, "expected the country \"Italy\", found an empty line"},
        {"heading in lower case",
         [](Lines l) {
             l[5] = "  tank ";
             return l;
         },
         "  tank ", 1, "expected a unit line or the heading \"Tank\", found \"  tank\""},
        {"no END",
         [](Lines l) {
             l.pop_back();
             return l;
         },
         "", 0, "expected a unit line or \"END\", found the end of the file"},
        {"a line after END",
         [](Lines l) {
             l.push_back("more");
             return l;
         },
         "more", 1, "expected the end of the file after \"END\", found \"more\""},
        {"text after blank lines after END",
         [](Lines l) {
             l.push_back("");
             // Blanks and ^Z after END are accepted, but they do not end the check: the "x" on the
             // following line is still found and is the line reported.
             l.push_back("  \x1A");
             l.push_back("x");
             return l;
         },
         "x", 1, "expected the end of the file after \"END\", found \"x\""},
        {"unit line with four spaces",
         [](Lines l) {
             l[3] = "    007 Rifle Team";
             return l;
         },
         "    007 Rifle Team", 1, "expected a unit line (five spaces"},
        {"unit line with a tab",
         [](Lines l) {
             // The message shows the tab as the four characters \x09, so the control character is
             // visible to the user.
             l[3] = "\t007 Rifle Team";
             return l;
         },
         "\t007 Rifle Team", 1,
         "expected a unit line or the heading \"Tank\", found \"\\x09007 Rifle Team\""},
        {"unit number with letters",
         [](Lines l) {
             l[3] = "     07a Rifle Team";
             return l;
         },
         "     07a Rifle Team", 1, "expected a unit number, found \"     07a Rifle Team\""},
        {"unit number 0",
         [](Lines l) {
             l[3] = "     000 Rifle Team";
             return l;
         },
         "     000 Rifle Team", 1, "the unit number 000 is outside 1 to 32767"},
        {"negative unit number",
         [](Lines l) {
             // The minus sign is read as part of a number, so the refusal speaks of the range and
             // not of a missing unit number.
             l[3] = "     -1";
             return l;
         },
         "     -1", 1, "the unit number -1 is outside 1 to 32767"},
        {"unit number 32768",
         [](Lines l) {
             l[3] = "     32768 Big";
             return l;
         },
         "     32768 Big", 1, "the unit number 32768 is outside 1 to 32767"},
        {"huge unit number",
         [](Lines l) {
             // Twenty nines do not fit in 64 bits. The number must be refused as out of range
             // rather than wrap round to a value that might be accepted.
             l[3] = "     99999999999999999999";
             return l;
         },
         "     99999999999999999999", 1, "is outside 1 to 32767"},
        {"a unit before the first heading",
         [](Lines l) {
             l.insert(l.begin() + 2, "     007 Rifle Team");
             return l;
         },
         "     007 Rifle Team", 1, "expected the heading \"Infantry\", found \"     007"},
        {"empty file", [](Lines) { return Lines{}; }, "", 0,
         "expected the comment line, found the end of the file"},
    };
    for (const Refusal& c : cases) {
        const Lines edited = c.edit(lines);
        const Read read = readText(joinLines(edited));
        ASSERT_FALSE(read.ok) << c.what;
        const int line = c.reportedLine.empty() && c.occurrence == 0
                             ? static_cast<int>(edited.size()) + 1
                             : lineNumberOf(edited, c.reportedLine, c.occurrence);
        EXPECT_EQ(read.error.line, line) << c.what << ": " << read.error.what;
        // Looks for a part of the message, as some cases give only its beginning or its end.
        EXPECT_NE(read.error.what.find(c.says), std::string::npos)
            << c.what << ": " << read.error.what;
    }
}

// Reading stops at its bounds, whatever the input: at most 1 MB and lines of
// at most 4096 bytes.
TEST(ListTextReader, RefusesAFileOver1MBOrALineOver4096BytesNamingTheLine) {
    const std::string text = textOf(*smallList());
    // The padding brings the text to exactly 1048576 bytes. It follows the line end after END, so
    // it adds nothing but blank lines; one byte more, below, must be refused.
    Read read = readText(text + std::string(1024 * 1024 - text.size(), '\n'));
    EXPECT_TRUE(read.ok) << "1 MB exactly, ending in blank lines after END: " << read.error.what;

    read = readText(text + std::string(1024 * 1024 - text.size() + 1, '\n'));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.what, "the file is larger than 1 MB (1048576 bytes); a DRAV file is some "
                               "20 KB");
    EXPECT_GT(read.error.line, 197);

    Lines lines = splitLines(text);
    lines[3] = "     007 " + std::string(4096, 'n');
    read = readText(joinLines(lines));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.line, 4);
    EXPECT_EQ(read.error.what, "the line is longer than 4096 bytes; no line of a DRAV file is");

    // 9 bytes before the name and 4087 in it make 4096, the longest line accepted. The CR LF that
    // follows is not counted.
    lines[3] = "     007 " + std::string(4096 - 9, 'n');
    read = readText(joinLines(lines));
    EXPECT_TRUE(read.ok) << "a line of 4096 bytes: " << read.error.what;
}

// A file's lines are found a buffer at a time: read from a file (a 64 KB
// buffer, each line found at once) and from memory (a 4 KB buffer, most lines'
// ends and every long line across it) the same text reads the same.
TEST(ListTextReader, ReadsTheSameWhateverTheBufferHolds) {
    const Lines lines = splitLines(textOf(*smallList()));
    Lines longName = lines;
    longName[3] = "     007 " + std::string(4096 - 9, 'n');
    Lines tooLong = lines;
    // One byte more than longName: 9 + 4088 = 4097, just over the bound.
    tooLong[3] = "     007 " + std::string(4096 - 8, 'n');
    Lines crInside = lines;
    // Joined with LF, the last CR becomes part of a CR LF line end while the one after "Rifle"
    // stands alone inside the line. The test does not say how that is to be read, only that both
    // sources agree.
    crInside[3] = "     007 Rifle\rTeam\r";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"CR LF", joinLines(lines)},
        {"LF", joinLines(lines, "\n")},
        {"CRs inside LF lines", joinLines(crInside, "\n")},
        {"a line of 4096 bytes before CR LF", joinLines(longName)},
        {"a line of 4097 bytes before CR LF", joinLines(tooLong)},
        {"a line of 4097 bytes before LF", joinLines(tooLong, "\n")},
        {"^Z after END", joinLines(lines) + "\x1A"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const Read fromMemory = readText(c.text);
        demo::writeBytes(dir / "list.txt", c.text);
        Read fromFile{false, std::make_unique<ListTextContents>(), {}};
        fromFile.error = readListTextFile((dir / "list.txt").string(), *fromFile.contents);
        fromFile.ok = fromFile.error.outcome == ListTextLoad::Loaded;
        // The outcome, line and message are compared even for refused texts; the contents below
        // are compared only when both reads succeeded.
        EXPECT_EQ(fromFile.ok, fromMemory.ok) << c.what;
        EXPECT_EQ(fromFile.error.line, fromMemory.error.line) << c.what;
        EXPECT_EQ(fromFile.error.what, fromMemory.error.what) << c.what;
        if (!fromFile.ok || !fromMemory.ok)
            continue;
        EXPECT_EQ(fromFile.contents->comment, fromMemory.contents->comment) << c.what;
        // Stops the test on different sizes, because the loop below uses one index for both
        // vectors.
        ASSERT_EQ(fromFile.contents->unitLines.size(), fromMemory.contents->unitLines.size());
        for (std::size_t i = 0; i < fromFile.contents->unitLines.size(); ++i)
            EXPECT_EQ(fromFile.contents->unitLines[i].name, fromMemory.contents->unitLines[i].name)
                << c.what;
        expectSameLists(fromFile.contents->list, fromMemory.contents->list, c.what);
    }
    // The comparisons above would also pass if both sources were wrong in the same way, so the two
    // sides of the 4096-byte bound are checked outright.
    EXPECT_FALSE(readText(joinLines(tooLong)).ok);
    EXPECT_TRUE(readText(joinLines(longName)).ok);
}

#ifndef _WIN32
TEST(ListTextReader, ADeviceThatNeverEndsStopsAtTheBound) {
    ListTextContents contents;
    const ListTextResult error = readListTextFile("/dev/zero", contents);
    EXPECT_EQ(error.outcome, ListTextLoad::TooLarge);
    EXPECT_EQ(error.path, "/dev/zero");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.what, "the line is longer than 4096 bytes; no line of a DRAV file is");
}
#endif

TEST(ListTextReader, RefusesA49thUnitInAListAndA452ndInAll) {
    auto full = std::make_unique<PurchaseList>();
    for (int n = 1; n <= ListEntries; ++n)
        full->AddUnit(4, 1, n);
    Lines lines = splitLines(textOf(*full));
    // The Recon heading comes once per country, so its fifth occurrence belongs to country index
    // 4, Germany, and directly follows that country's full Tank list.
    const int tankAfterGermany = lineNumberOf(lines, "  Recon ", 5);
    // Subtracting 1 turns the line number into an index. The new unit takes the heading's old
    // number and pushes the heading down, so the error is expected at that same number.
    lines.insert(lines.begin() + tankAfterGermany - 1, "     049");
    Read read = readText(joinLines(lines));
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.error.line, tankAfterGermany);
    EXPECT_EQ(read.error.what,
              "a 49th unit in the Tank list of Germany; a class list holds at most 48 units");

    const demo::DemoGame game = demo::makeDemoGame();
    auto all = std::make_unique<PurchaseList>();
    ASSERT_TRUE(UnpackRawList(game.raw(), *all));
    lines = splitLines(listTextBytes(*all, *catalogueOf(game.equipment)));
    // Goes in just before END, so END is line lines.size() and the extra unit is one line earlier.
    lines.insert(lines.end() - 1, "     001"); // last in Greece's transport list
    read = readText(joinLines(lines));
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.error.line, static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(read.error.what, "a 452nd unit; the purchase list holds at most 451 units in all");
}

TEST(ListTextReader, AFailedReadLeavesTheContentsAsTheyWere) {
    const Read good = readText(textOf(*smallList()));
    ASSERT_TRUE(good.ok);
    ListTextContents contents = *good.contents;
    const std::string broken = "comment\r\nNorway\r\n  Infantry \r\n     005\r\nEND\r\n";
    MemoryStream stream(
        std::span(reinterpret_cast<const unsigned char*>(broken.data()), broken.size()));
    const ListTextResult error = readListText(stream, contents);
    EXPECT_EQ(error.outcome, ListTextLoad::NotAsExpected);
    EXPECT_EQ(error.line, 5);
    // The contents started as a copy of the good read, so that read still holds what they must
    // equal.
    expectSameLists(contents.list, good.contents->list, "after a failed read");
    EXPECT_EQ(contents.unitLines.size(), 5u);
}

TEST(ListTextReader, TheMessageNamesTheFileAndTheLine) {
    // Builds the result by hand, so the wording is tested apart from the reader.
    EXPECT_EQ(listTextLoadMessage({.outcome = ListTextLoad::NotAsExpected,
                                   .path = "my.txt",
                                   .line = 23,
                                   .what = "expected a unit line or the heading \"Tank\", "
                                           "found \"x\""}),
              "my.txt: line 23: expected a unit line or the heading \"Tank\", found \"x\"");
    ListTextContents contents;
    // A file that cannot be opened has no line to name: the message gives the path and the
    // system's text for the saved error number instead.
    const ListTextResult error = readListTextFile("/nonexistent/drav.txt", contents);
    EXPECT_EQ(error.outcome, ListTextLoad::CannotOpen);
    EXPECT_EQ(error.error, ENOENT);
    EXPECT_EQ(listTextLoadMessage(error),
              "/nonexistent/drav.txt: cannot open it: No such file or directory");
}

} // namespace
} // namespace rivure
