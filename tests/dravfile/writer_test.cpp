/*
 * Pins the text form of a purchase list down to the byte: the first line, fourteen country blocks
 * of twelve class headings, the unit lines below them and the closing END. Most tests fill a
 * PurchaseList, name a few units in a catalogue and compare what listTextBytes returns. The last
 * two go through writeListFile and look at the disk, where the file must equal those same bytes.
 * Expected text is partly spelled out and partly built by a helper, so that the layout is checked
 * twice.
 */
#include "dravfile/writer.h"
#include "model/countries.h"

#include "model/purchase_table.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace rivure {
namespace {

// Builds a catalogue by writing names straight into the image, without reading a file. Units may
// be given with gaps between them, as the tests look names up by number and don't list classes.
std::unique_ptr<EquipmentCatalogue>
catalogueNaming(const std::vector<std::pair<std::int32_t, std::string>>& names) {
    // The image of a new catalogue is all zeros. The names are copied without a NUL, so these
    // zeros are what ends them.
    auto catalogue = std::make_unique<EquipmentCatalogue>();
    // A record starts at 2 + 50 * unit and its name comes first: unit 7 is at byte 352, unit 401
    // at 20052. Nothing checks the bounds here, so the tests keep to units whose record lies
    // inside the image.
    for (const auto& [unit, name] : names)
        std::memcpy(catalogue->EquipmentImage.data() + 2 + 50 * unit, name.data(), name.size());
    return catalogue;
}

// Adds the units in the order given, behind what the list already holds. The assertion leaves only
// this helper when it fails; the calling test is marked as failed but runs on.
void setList(PurchaseList& list, int country, int classIndex, std::vector<std::int32_t> units) {
    for (const std::int32_t unit : units)
        ASSERT_TRUE(list.AddUnit(country, classIndex, unit));
}

// Gives one country's block without what follows it. The caller adds an empty line between
// countries or END after the last one. With afterClass at -1 no class matches, so the block has
// headings alone.
std::string headings(const std::string& country, const std::vector<std::string>& unitLines = {},
                     int afterClass = -1) {
    std::string block = country + "\r\n";
    for (int k = 0; k < ClassCount; ++k) {
        // The blank after the class name is part of the format.
        block += "  " + std::string(ClassNames[k]) + " \r\n";
        if (k == afterClass)
            for (const std::string& line : unitLines)
                block += line + "\r\n";
    }
    return block;
}

// Checks the text first against literals for its start and end, then as a whole against a text put
// together from helpers. The literals don't depend on headings, CountryNames or ClassNames, so a
// mistake in those can't hide in both checks.
TEST(WriteListText, WritesTheWorkedExampleByteForByte) {
    const auto catalogue =
        catalogueNaming({{7, "Rifle Team"}, {45, "Ski Team"}, {230, "Scout Car"}, {301, "Truck"}});
    PurchaseList list;
    setList(list, 0, 0, {7, 45});
    setList(list, 0, 2, {230});
    setList(list, 1, 0, {7});
    setList(list, 13, 11, {301});

    const std::string text = listTextBytes(list, *catalogue);

    const std::string begins = "ASCII DRAV file written by RIVUre Version 0.2\r\n"
                               "Norway\r\n"
                               "  Infantry \r\n"
                               "     007 Rifle Team\r\n"
                               "     045 Ski Team\r\n"
                               "  Tank \r\n"
                               "  Recon \r\n"
                               "     230 Scout Car\r\n"
                               "  Anti-Tank \r\n"
                               "  Artillery \r\n"
                               "  Anti-Aircraft \r\n"
                               "  Air Defense \r\n"
                               "  Fortification \r\n"
                               "  Fighter \r\n"
                               "  Tactical Bomber \r\n"
                               "  Level Bomber \r\n"
                               "  Transport \r\n"
                               "\r\n"
                               "United Kingdom\r\n"
                               "  Infantry \r\n"
                               "     007 Rifle Team\r\n"
                               "  Tank \r\n";
    const std::string ends = "  Transport \r\n"
                             "\r\n"
                             "Greece\r\n"
                             "  Infantry \r\n"
                             "  Tank \r\n"
                             "  Recon \r\n"
                             "  Anti-Tank \r\n"
                             "  Artillery \r\n"
                             "  Anti-Aircraft \r\n"
                             "  Air Defense \r\n"
                             "  Fortification \r\n"
                             "  Fighter \r\n"
                             "  Tactical Bomber \r\n"
                             "  Level Bomber \r\n"
                             "  Transport \r\n"
                             "     301 Truck\r\n"
                             "END\r\n";
    // Must stop the test for a short text: the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(text.size(), begins.size() + ends.size());
    EXPECT_EQ(text.substr(0, begins.size()), begins);
    EXPECT_EQ(text.substr(text.size() - ends.size()), ends);

    // Keeps the first line, Norway's block and the empty line after it.
    std::string expected = begins.substr(0, begins.find("United Kingdom"));
    expected += headings("United Kingdom", {"     007 Rifle Team"}, 0) + "\r\n";
    // Countries 2 to 12 hold no units, yet each still gets its twelve headings.
    for (int c = 2; c < 13; ++c)
        expected += headings(std::string(CountryNames[c])) + "\r\n";
    // The last country is followed by END directly, with no empty line between.
    expected += headings("Greece", {"     301 Truck"}, 11) + "END\r\n";
    EXPECT_EQ(text, expected);
}

// Spells the lines in hexadecimal so that blanks can be counted: two before "Tank" and one after
// it, five before the number and one after it. The searches begin with a line end, which shows
// that nothing stands before those blanks.
TEST(WriteListText, LinesAreTheBytesGiven) {
    const auto catalogue = catalogueNaming({{7, "Rifle Team"}});
    PurchaseList list;
    setList(list, 0, 0, {7});
    const std::string text = listTextBytes(list, *catalogue);
    const std::string tank("\x20\x20\x54\x61\x6E\x6B\x20\x0D\x0A", 9);
    const std::string unit =
        std::string("\x20\x20\x20\x20\x20\x30\x30\x37\x20", 9) + "Rifle Team\r\n";
    EXPECT_NE(text.find("\r\n" + tank), std::string::npos);
    EXPECT_NE(text.find("\r\n" + unit), std::string::npos);
}

// The count is 1 first line, 14 countries of 1 + 12 lines, 13 empty lines between them and END: 1
// + 182 + 13 + 1 = 197. As many CR as LF, with no pair of either side by side, rules out a line
// end that was translated twice.
TEST(WriteListText, AnEmptyTableGives197Lines) {
    const auto catalogue = std::make_unique<EquipmentCatalogue>();
    const std::string text = listTextBytes(PurchaseList{}, *catalogue);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 197);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 197);
    EXPECT_TRUE(text.ends_with("  Transport \r\nEND\r\n"));
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

// Numbers are padded to three digits but not cut, so 5 becomes 005 and 1234 stays. Units with no
// name, or past the catalogue such as 32767, keep the blank after the number. A line feed inside a
// name comes out as CR LF, and the byte E4 is passed through as it is.
TEST(WriteListText, FormatsNumbersAndNamesAsTheyCome) {
    const auto catalogue =
        catalogueNaming({{5, "Five"}, {45, ""}, {230, "Two\nLines"}, {401, "J\xE4ger"}});
    PurchaseList list;
    setList(list, 3, 4, {5, 45, 230, 1234, 32767, 401});
    const std::string text = listTextBytes(list, *catalogue);
    // Starts and ends with a heading, so an extra or missing unit line would break the match.
    const std::string expected = "  Artillery \r\n"
                                 "     005 Five\r\n"
                                 "     045 \r\n"
                                 "     230 Two\r\nLines\r\n"
                                 "     1234 \r\n"
                                 "     32767 \r\n"
                                 "     401 J\xE4ger\r\n"
                                 "  Anti-Aircraft \r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// A class list ends at its first entry without a unit, or after 48 entries if there is none. The
// writer must keep to both limits: a 000 line under Infantry would mean it read past the zero, and
// more than 48 lines under Tank that it ran into Recon.
TEST(WriteListText, FollowsTheReadingRuleOfEachList) {
    const auto catalogue = catalogueNaming({{1, "A"}, {2, "B"}, {3, "C"}});
    PurchaseList list;
    setList(list, 0, 0, {1, 2, 3});
    // The last argument is a position counted from 0, not a unit: position 2 holds unit 3.
    ASSERT_TRUE(list.RemoveUnit(0, 0, 2)); // leaves 1, 2, 0, -1
    for (int e = 0; e < ListEntries; ++e)
        list.PurchaseTable[0][1][e] = 3; // 48 units, no end value
    const std::string text = listTextBytes(list, *catalogue);
    EXPECT_NE(text.find("  Infantry \r\n     001 A\r\n     002 B\r\n  Tank \r\n"),
              std::string::npos);
    std::string fullTank = "  Tank \r\n";
    for (int e = 0; e < ListEntries; ++e)
        fullTank += "     003 C\r\n";
    EXPECT_NE(text.find(fullTank + "  Recon \r\n"), std::string::npos);
}

TEST(WriteListFile, WritesTheSameBytesEachTimeAndReplacesTheFile) {
    const demo::DemoGame game = demo::makeDemoGame();
    PurchaseList list;
    ASSERT_TRUE(UnpackRawList(game.raw(), list));
    const auto catalogue = test::catalogueOf(game.equipment);

    test::TempDir dir;
    const std::string path = (dir / "drav.txt").string();
    // The old file is long, so that a tail left behind by overwriting in place would show in the
    // comparison.
    demo::writeBytes(path, std::string(100000, 'x'));
    std::string error;
    ASSERT_TRUE(writeListFile(path, list, *catalogue, error)) << error;
    const std::string first = demo::readBytes(path);
    ASSERT_TRUE(writeListFile(path, list, *catalogue, error)) << error;
    EXPECT_EQ(demo::readBytes(path), first);
    EXPECT_EQ(first, listTextBytes(list, *catalogue));
    // One entry in the directory means that no helper file stays behind after either write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The parent directory is missing. The write must fail with a message that names the path, and
// must not create the directory to make it work.
TEST(WriteListFile, ReportsATargetThatCannotBeCreated) {
    test::TempDir dir;
    const auto catalogue = std::make_unique<EquipmentCatalogue>();
    std::string error;
    const std::string path = (dir / "no such dir" / "drav.txt").string();
    EXPECT_FALSE(writeListFile(path, PurchaseList{}, *catalogue, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "no such dir"));
}

} // namespace
} // namespace rivure
