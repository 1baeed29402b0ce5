/*
 * Checks a list file's unit lines against an equipment catalogue of four units: which warnings
 * come out, in what order and wording, and which of them refuse the file. Each test builds parsed
 * contents by hand, so no text is read here. checkUnits yields the warnings, unitWarningMessage
 * words them, and refusals picks out those that block. The tests of unitNameFor cover where a
 * unit's name comes from when there is no catalogue.
 */
#include "dravfile/unit_check.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace rivure {
namespace {

using test::catalogueOf;

// Units 1 Rifles (Infantry), 2 Panther (Tank), 3 Ferry (code 12, no class),
// 4 "Truck  " (Transport, with blanks at its end).
std::unique_ptr<EquipmentCatalogue> smallCatalogue() {
    // A unit's number is its place in this list, counted from 1. The second value is the class
    // code, which is not the class index: code 15 belongs to class index 11.
    return catalogueOf({{"Rifles", 0}, {"Panther", 1}, {"Ferry", 12}, {"Truck  ", 15}});
}

ListTextContents contentsWith(std::vector<UnitLine> lines) {
    ListTextContents contents;
    contents.unitLines = std::move(lines);
    return contents;
}

// The truck line passes although the catalogue's name is "Truck  ", so blanks at the end don't
// count as a difference. It also pairs class index 11 with code 15, which a plain comparison of
// the two numbers would report.
TEST(CheckUnits, AUnitAsTheCatalogueHasItGetsNoWarning) {
    const auto catalogue = smallCatalogue();
    const ListTextContents contents =
        contentsWith({{0, 0, 1, 3, "Rifles"}, {4, 1, 2, 9, "Panther"}, {13, 11, 4, 20, "Truck"}});
    EXPECT_TRUE(checkUnits(contents, *catalogue).empty());
}

// Four lines give five warnings, because unit 3 differs in both class and name; its class warning
// comes first. Unit 5 lies past the catalogue, so there is no class or name to compare and it gets
// one warning.
TEST(CheckUnits, WarnsOfEachClassAndNameThatDiffersInLineOrder) {
    const auto catalogue = smallCatalogue();
    const ListTextContents contents = contentsWith({
        {0, 1, 1, 5, "Rifles"}, // Infantry in Tank
        {0, 1, 2, 6, "Tiger"},  // another name
        {4, 11, 3, 30, "Boat"}, // a code of no class and another name
        {5, 0, 5, 41, "Ghost"}, // past the catalogue: only that
    });
    const std::vector<UnitWarning> warnings = checkUnits(contents, *catalogue);
    // This must stop the test on a wrong count, since the lines below index the vector without a
    // check.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0].problem, UnitProblem::OtherClass);
    EXPECT_EQ(warnings[0].classCode, 0);
    EXPECT_EQ(warnings[1].problem, UnitProblem::OtherName);
    EXPECT_EQ(warnings[1].catalogueName, "Panther");
    EXPECT_EQ(warnings[2].problem, UnitProblem::OtherClass);
    EXPECT_EQ(warnings[2].classCode, 12);
    EXPECT_EQ(warnings[3].problem, UnitProblem::OtherName);
    EXPECT_EQ(warnings[4].problem, UnitProblem::NotInCatalogue);
    EXPECT_EQ(warnings[4].lastUnit, 4);

    const std::vector<std::string> expected{
        "my.txt: line 5: unit 1 is of the class Infantry, code 0, not Tank (code 1)",
        "my.txt: line 6: unit 2 is named \"Panther\" in the equipment catalogue, not \"Tiger\"",
        "my.txt: line 30: unit 3 is of the class code 12, no purchase class, not Transport "
        "(code 15)",
        "my.txt: line 30: unit 3 is named \"Ferry\" in the equipment catalogue, not \"Boat\"",
        "my.txt: line 41: unit 5 is not in the equipment catalogue, which holds units 1 to 4",
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(unitWarningMessage("my.txt", warnings[i]), expected[i]);
}

// Unit 7 is past the four units of the catalogue. It is let through just when the game's own list
// holds the same unit under the same country and class; the warning itself is given either way.
TEST(CheckUnits, RefusesAUnitPastTheCatalogueUnlessTheGamesListHoldsItThere) {
    const auto catalogue = smallCatalogue();
    const ListTextContents contents =
        contentsWith({{5, 0, 1, 40, "Rifles"}, {5, 0, 7, 41, "Ghost"}});
    struct Case {
        const char* what;
        int country;
        int classIndex;
        std::int32_t unit;
        bool refused;
    };
    const std::vector<Case> cases{
        {"the same class list holds it", 5, 0, 7, false},
        {"another class list holds it", 5, 1, 7, true},
        {"another country's list holds it", 6, 0, 7, true},
        {"it holds another unit past the catalogue", 5, 0, 8, true},
    };
    for (const Case& c : cases) {
        PurchaseList current;
        // Puts the end value first in each class list, so that the unit added below is the only
        // one the game's list holds.
        for (auto& country : current.PurchaseTable)
            for (ClassList& entries : country)
                entries[0] = -1;
        ASSERT_TRUE(current.AddUnit(c.country, c.classIndex, c.unit));
        const std::vector<UnitWarning> warnings = checkUnits(contents, *catalogue, &current);
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_EQ(warnings[0].inGameList, !c.refused) << c.what;
        // refusals hands back pointers, so the warnings are kept in a variable for as long as
        // these are read.
        const std::vector<const UnitWarning*> refused = refusals(warnings);
        EXPECT_EQ(refused.size(), c.refused ? 1u : 0u) << c.what;
        if (!refused.empty()) {
            EXPECT_EQ(refused.front()->line.line, 41) << c.what;
        }
    }
    // Without the game's list every such unit is refused, in line order.
    const std::vector<UnitWarning> warnings = checkUnits(
        contentsWith({{0, 0, 9, 7, "A"}, {0, 0, 1, 8, "Rifles"}, {0, 0, 8, 9, "B"}}), *catalogue);
    const std::vector<const UnitWarning*> refused = refusals(warnings);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0]->line.line, 7);
    EXPECT_EQ(refused[1]->line.line, 9);
    // A differing name is a warning but no reason to refuse.
    EXPECT_TRUE(refusals(checkUnits(contentsWith({{0, 0, 1, 3, "Tiger"}}), *catalogue)).empty());
}

// Unit 2 is "Panther" while there is a catalogue. Without one the first line that names the unit
// wins, so "Tiger" and not "Koenigstiger". A unit found in neither gives an empty string.
TEST(UnitNameFor, TakesTheCataloguesNameElseTheFilesFirst) {
    const auto catalogue = smallCatalogue();
    const ListTextContents contents =
        contentsWith({{0, 0, 2, 3, "Tiger"}, {0, 1, 2, 4, "Koenigstiger"}});
    EXPECT_EQ(unitNameFor(2, catalogue.get(), contents), "Panther");
    EXPECT_EQ(unitNameFor(2, nullptr, contents), "Tiger");
    EXPECT_EQ(unitNameFor(9, nullptr, contents), "");
}

} // namespace
} // namespace rivure
