/*
 * Pins down, entry by entry, what adding and removing a unit does to a list of 48 entries, and how
 * the count of used slots follows. A list is read from its front up to the first entry below 1, so
 * 0 and -1 both end it. UsedSlots is one count for the whole table, with a limit of 451, and a
 * refused edit must leave both the entries and the count as they were.
 */
#include "model/purchase_table.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace rivure {
namespace {

using test::entries;
using test::units;

// A list whose first entries are given; the rest stay 0.
PurchaseList withList(std::vector<std::int32_t> first, std::int32_t used) {
    PurchaseList list;
    for (std::size_t i = 0; i < first.size(); ++i)
        list.PurchaseTable[2][3][i] = first[i];
    // The count is set apart from the entries, so a test can have a full table with a single unit
    // in it.
    list.UsedSlots = used;
    return list;
}

TEST(PurchaseList, StartsEmptyWithAllSlotsFree) {
    const PurchaseList list;
    EXPECT_EQ(list.FreeSlots(), 451);
    EXPECT_TRUE(list.CanAdd());
    EXPECT_TRUE(units(list, 4, 0).empty());
}

TEST(PurchaseList, RemovingTheMiddleUnitClosesTheGap) {
    PurchaseList list = withList({10, 20, 30, -1, 77}, 3);
    ASSERT_TRUE(list.RemoveUnit(2, 3, 1));
    // The 30 and the -1 each move down one place and the shifting stops there. The old -1 stays
    // where it was, which makes two in a row, and the 77 behind the end does not move.
    EXPECT_EQ(entries(list, 2, 3, 5), (std::vector<std::int32_t>{10, 30, -1, -1, 77}));
    EXPECT_EQ(units(list, 2, 3), (std::vector<std::int32_t>{10, 30}));
    EXPECT_EQ(list.UsedSlots, 2);
}

TEST(PurchaseList, RemovingTheLastUnitLeavesZeroBeforeTheOldEnd) {
    PurchaseList list = withList({10, 20, 30, -1}, 3);
    ASSERT_TRUE(list.RemoveUnit(2, 3, 2));
    // With no unit behind it, the removed entry becomes 0 and the -1 keeps its place. The next
    // unit added fills that 0, so the end value need not be written again.
    EXPECT_EQ(entries(list, 2, 3, 4), (std::vector<std::int32_t>{10, 20, 0, -1}));
    ASSERT_TRUE(list.AddUnit(2, 3, 40));
    EXPECT_EQ(entries(list, 2, 3, 4), (std::vector<std::int32_t>{10, 20, 40, -1}));
    EXPECT_EQ(list.UsedSlots, 3);
}

TEST(PurchaseList, RemovingTheOnlyUnitEmptiesTheList) {
    PurchaseList list = withList({10, -1}, 1);
    ASSERT_TRUE(list.RemoveUnit(2, 3, 0));
    EXPECT_EQ(list.PurchaseTable[2][3][0], 0);
    EXPECT_TRUE(units(list, 2, 3).empty());
}

TEST(PurchaseList, AddingToAnEmptyListWritesTheEndBehindTheUnit) {
    PurchaseList list = withList({-1, 55}, 0);
    ASSERT_TRUE(list.AddUnit(2, 3, 9));
    // The -1 must overwrite the stale 55, which would otherwise be read as a second unit.
    EXPECT_EQ(entries(list, 2, 3, 2), (std::vector<std::int32_t>{9, -1}));
    ASSERT_TRUE(list.AddUnit(2, 3, 9));
    EXPECT_EQ(units(list, 2, 3), (std::vector<std::int32_t>{9, 9}));
    EXPECT_EQ(list.UsedSlots, 2);
}

TEST(PurchaseList, RefusedEditsChangeNothing) {
    struct Case {
        const char* what;
        // Each case owns its list, because the loop edits it in place.
        PurchaseList list;
        bool add;
        int row;
    };
    std::vector<std::int32_t> full(48, 7);
    // Valid rows are 0 to 47, so 48 is the first one past the end. Row 1 of {10, 0, 20} lies
    // inside the list but holds a 0, so there is no unit to remove.
    std::vector<Case> cases{
        {"add with no free slot", withList({-1}, 451), true, 0},
        {"add to a list of 48 units", withList(full, 48), true, 0},
        {"remove with no row selected", withList({10, -1}, 1), false, -1},
        {"remove past the last entry", withList(full, 48), false, 48},
        {"remove an empty entry", withList({10, 0, 20}, 2), false, 1},
    };
    for (Case& c : cases) {
        const PurchaseList before = c.list;
        const bool changed = c.add ? c.list.AddUnit(2, 3, 99) : c.list.RemoveUnit(2, 3, c.row);
        EXPECT_FALSE(changed) << c.what;
        EXPECT_TRUE(c.list.PurchaseTable == before.PurchaseTable) << c.what;
        EXPECT_EQ(c.list.UsedSlots, before.UsedSlots) << c.what;
    }
}

TEST(PurchaseList, AddIntoTheLastEntryLeavesNoEndValue) {
    std::vector<std::int32_t> first(47, 7);
    // The -1 stands in entry 47, the last one. The added unit takes its place, and from then on
    // the list ends by its length alone.
    first.push_back(-1);
    PurchaseList list = withList(first, 47);
    list.PurchaseTable[2][4][0] = 123; // the next list must not be touched
    ASSERT_TRUE(list.AddUnit(2, 3, 8));
    EXPECT_EQ(units(list, 2, 3).size(), 48u);
    EXPECT_EQ(list.PurchaseTable[2][3][47], 8);
    EXPECT_EQ(list.PurchaseTable[2][4][0], 123);
    EXPECT_FALSE(list.AddUnit(2, 3, 9));
    // Entries 1 to 47 move down one place, which puts the 8 in entry 46. A full list has no -1 to
    // move along, so one is written into the freed last entry.
    ASSERT_TRUE(list.RemoveUnit(2, 3, 0));
    EXPECT_EQ(list.PurchaseTable[2][3][46], 8);
    EXPECT_EQ(list.PurchaseTable[2][3][47], -1);
}

TEST(PurchaseList, TheLastFreeSlotTogglesCanAdd) {
    PurchaseList list = withList({10, -1}, 451);
    EXPECT_EQ(list.FreeSlots(), 0);
    EXPECT_FALSE(list.CanAdd());
    ASSERT_TRUE(list.RemoveUnit(2, 3, 0));
    EXPECT_EQ(list.FreeSlots(), 1);
    EXPECT_TRUE(list.CanAdd());
    ASSERT_TRUE(list.AddUnit(2, 3, 10));
    EXPECT_EQ(list.FreeSlots(), 0);
    EXPECT_FALSE(list.CanAdd());
}

TEST(PurchaseList, IndexesOutOfRangeAreRefused) {
    PurchaseList list;
    // Countries end at 13 and classes at 11, so 14 here and 12 below are the first indexes past
    // the end.
    EXPECT_FALSE(list.AddUnit(14, 0, 1));
    EXPECT_FALSE(list.AddUnit(0, -1, 1));
    EXPECT_FALSE(list.RemoveUnit(-1, 0, 0));
    EXPECT_TRUE(list.ClassListUnits(0, 12).empty());
    EXPECT_EQ(list.UsedSlots, 0);
}

} // namespace
} // namespace rivure
