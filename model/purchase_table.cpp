/*
 * Reads and edits the class lists in place, keeping UsedSlots in step with each unit added or
 * removed.
 */
#include "model/purchase_table.h"

namespace rivure {

std::span<const std::int32_t> PurchaseList::ClassListUnits(int country, int classIndex) const {
    if (!validCountry(country) || !validClass(classIndex))
        return {};
    const ClassList& entries = PurchaseTable[country][classIndex];
    std::size_t count = 0;
    while (count < entries.size() && entries[count] >= 1)
        ++count;
    return {entries.data(), count};
}

bool PurchaseList::AddUnit(int country, int classIndex, std::int32_t unit) {
    if (FreeSlots() <= 0 || !validCountry(country) || !validClass(classIndex))
        return false;
    ClassList& entries = PurchaseTable[country][classIndex];
    int e = 0;
    while (e < ListEntries && entries[e] >= 1)
        ++e;
    if (e == ListEntries)
        return false;
    entries[e] = unit;
    // The new end value also covers what stood behind a 0: adding 5 to 3, 0, 8, -1 gives 3, 5, -1,
    // -1. Without it the 8 would come into view as a unit.
    if (e + 1 < ListEntries)
        entries[e + 1] = -1;
    ++UsedSlots;
    return true;
}

bool PurchaseList::RemoveUnit(int country, int classIndex, int row) {
    if (!validCountry(country) || !validClass(classIndex))
        return false;
    ClassList& entries = PurchaseTable[country][classIndex];
    if (row < 0 || row >= ListEntries || entries[row] < 1)
        return false;
    --UsedSlots;
    entries[row] = 0;
    // Removing row 1 of 4, 6, 9, -1 gives 4, 9, -1, -1. For the last unit the loop does not run,
    // and the 0 just written ends the list.
    for (int i = row; i < ListEntries - 1 && entries[i + 1] >= 1; ++i) {
        entries[i] = entries[i + 1];
        entries[i + 1] = -1;
    }
    return true;
}

} // namespace rivure
