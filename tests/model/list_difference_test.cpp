/*
 * Checks how changes between lists of units are worked out: first for two plain lists, then for
 * whole purchase tables, and last for units that stand behind a 0. The table tests put a before
 * and an after list on the heap. Where after is a copy of before, the changes found come from the
 * edits made to that copy alone.
 */
#include "model/list_difference.h"
#include "model/purchase_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rivure {
namespace {

using Units = std::vector<std::int32_t>;

TEST(MissingFrom, CountsAUnitThatStandsTwiceTwice) {
    struct Case {
        Units from, in, missing;
    };
    // A unit of in cancels one equal unit of from: {7, 7, 7} against {7} leaves {7, 7}. Surplus
    // units of in count for nothing, and what is left keeps the order of from.
    const std::vector<Case> cases{
        {{}, {}, {}},
        {{1, 2, 3}, {3, 2, 1}, {}},
        {{1, 2, 3}, {2}, {1, 3}},
        {{7, 7, 7}, {7}, {7, 7}},
        {{5, 6}, {5, 5, 6, 6}, {}},
        {{9, 4, 9}, {}, {9, 4, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missingFrom(c.from, c.in), c.missing)
            << c.from.size() << " units from, " << c.in.size() << " in";
}

TEST(ChangesBetween, NamesEachChangedListInTheGamesOrder) {
    auto before = std::make_unique<PurchaseList>();
    before->AddUnit(0, 0, 7);
    before->AddUnit(0, 0, 45);
    before->AddUnit(4, 1, 12);
    before->AddUnit(4, 1, 13);
    before->AddUnit(13, 11, 301);
    auto after = std::make_unique<PurchaseList>(*before);
    EXPECT_TRUE(changesBetween(*before, *after).empty());

    // The last argument is a row, not a unit number: row 0 is where 301 stands.
    after->RemoveUnit(13, 11, 0); // Greece, Transport: 301 removed
    after->AddUnit(13, 11, 302);  // ... and 302 added
    // Removing row 0 moves 13 to the front, and the added 12 lands behind it.
    after->RemoveUnit(4, 1, 0);   // Germany, Tank: 13, 12 in another order
    after->AddUnit(4, 1, 12);
    after->AddUnit(2, 5, 40); // Italy, Anti-Aircraft: 40 added twice
    after->AddUnit(2, 5, 40);
    const std::vector<ListChange> changes = changesBetween(*before, *after);
    // The edits were made for countries 13, 4 and 2, but the changes come back in ascending order.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].country, 2);
    EXPECT_EQ(changes[0].classIndex, 5);
    EXPECT_EQ(changes[0].added, (Units{40, 40}));
    EXPECT_TRUE(changes[0].removed.empty());
    EXPECT_EQ(changes[1].country, 4);
    EXPECT_EQ(changes[1].classIndex, 1);
    // A list that was only reordered is reported with nothing added or removed, so two empty
    // vectors do not mean that the list is unchanged.
    EXPECT_TRUE(changes[1].added.empty());
    EXPECT_TRUE(changes[1].removed.empty());
    EXPECT_EQ(changes[2].country, 13);
    EXPECT_EQ(changes[2].classIndex, 11);
    EXPECT_EQ(changes[2].added, (Units{302}));
    EXPECT_EQ(changes[2].removed, (Units{301}));
}

TEST(ChangesBetween, ReadsEachListByTheReadingRule) {
    // What stands behind a list's first entry below 1 is no unit of it.
    auto before = std::make_unique<PurchaseList>();
    // Both lists read as {5}: the 0 ends one and the -1 the other, so the 7 and the 8 are not
    // compared.
    before->PurchaseTable[0][0] = {5, 0, 7, -1};
    auto after = std::make_unique<PurchaseList>();
    after->PurchaseTable[0][0] = {5, -1, 8, -1};
    EXPECT_TRUE(changesBetween(*before, *after).empty());
}

} // namespace
} // namespace rivure

namespace rivure {
namespace {

// The game's list may hold units behind a 0, which no reader sees; a write
// packs the lists and drops them, so the changes of a write name them.
TEST(WithHiddenUnits, AddsTheUnitsBehindAZeroOfEveryListInTheGamesOrder) {
    auto before = std::make_unique<PurchaseList>();
    before->PurchaseTable[0][0] = {5, 0, 7, 9, -1, 4};
    before->PurchaseTable[3][2] = {6, -1};
    before->PurchaseTable[5][1] = {0, 11, -1};
    // Hidden units run from the 0 to the -1, so the 4 behind the -1 is left out.
    EXPECT_EQ(unitsBehindAZero(*before, 0, 0), (Units{7, 9}));
    EXPECT_EQ(unitsBehindAZero(*before, 3, 2), Units{});
    auto after = std::make_unique<PurchaseList>(*before);
    after->PurchaseTable[3][2] = {-1};

    // Only list (3, 2) differs between the two tables. Lists (0, 0) and (5, 1) join the result for
    // their hidden units alone, sorted in before and after it.
    const std::vector<ListChange> changes =
        withHiddenUnits(changesBetween(*before, *after), *before);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(std::make_pair(changes[0].country, changes[0].classIndex), std::make_pair(0, 0));
    EXPECT_EQ(changes[0].removed, Units{});
    EXPECT_EQ(changes[0].hidden, (Units{7, 9}));
    EXPECT_EQ(std::make_pair(changes[1].country, changes[1].classIndex), std::make_pair(3, 2));
    EXPECT_EQ(changes[1].removed, Units{6});
    EXPECT_EQ(changes[1].hidden, Units{});
    EXPECT_EQ(std::make_pair(changes[2].country, changes[2].classIndex), std::make_pair(5, 1));
    EXPECT_EQ(changes[2].hidden, Units{11});
}

} // namespace
} // namespace rivure
