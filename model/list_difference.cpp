/*
 * Compares two purchase tables list by list and finds the units a class list holds behind a 0.
 * changesBetween walks the lists in the game's order and calls missingFrom once for each side of a
 * change. withHiddenUnits then merges those changes with what unitsBehindAZero finds, walking in
 * that same order.
 */
#include "model/list_difference.h"
#include "model/purchase_table.h"

#include <algorithm>
#include <map>

namespace rivure {

std::vector<std::int32_t> missingFrom(std::span<const std::int32_t> from,
                                      std::span<const std::int32_t> in) {
    // Copies are counted, not mere presence: from 5, 5, 7 with in holding one 5, the first 5 uses
    // it up and the result is 5, 7.
    std::map<std::int32_t, int> available;
    for (const std::int32_t unit : in)
        ++available[unit];
    std::vector<std::int32_t> missing;
    for (const std::int32_t unit : from) {
        if (available[unit] > 0)
            --available[unit];
        else
            missing.push_back(unit);
    }
    return missing;
}

std::vector<std::int32_t> unitsBehindAZero(const PurchaseList& list, int country, int classIndex) {
    std::vector<std::int32_t> hidden;
    const std::size_t seen = list.ClassListUnits(country, classIndex).size();
    // An index out of range also gives seen 0, so the range checks must stand before the table is
    // indexed. A list of 48 units has no entry at seen to look at.
    if (seen == static_cast<std::size_t>(ListEntries) || country < 0 || country >= CountryCount ||
        classIndex < 0 || classIndex >= ClassCount)
        return hidden;
    const auto& entries = list.PurchaseTable[country][classIndex];
    if (entries[seen] != 0)
        return hidden;
    // Further zeros are skipped and the first negative value ends the search: 3, 0, 8, 0, 9, -1
    // gives 8 and 9.
    for (std::size_t i = seen + 1; i < entries.size() && entries[i] >= 0; ++i)
        if (entries[i] > 0)
            hidden.push_back(entries[i]);
    return hidden;
}

std::vector<ListChange> changesBetween(const PurchaseList& before, const PurchaseList& after) {
    std::vector<ListChange> changes;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            const auto old = before.ClassListUnits(c, k);
            const auto now = after.ClassListUnits(c, k);
            if (std::equal(old.begin(), old.end(), now.begin(), now.end()))
                continue;
            changes.push_back({c, k, missingFrom(now, old), missingFrom(old, now), {}});
        }
    return changes;
}

std::vector<ListChange> withHiddenUnits(const std::vector<ListChange>& changes,
                                        const PurchaseList& before) {
    std::vector<ListChange> all;
    auto next = changes.begin();
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            std::vector<std::int32_t> hidden = unitsBehindAZero(before, c, k);
            // next moves on only when the walk reaches its list, so changes must be in the game's
            // order: one out of place would never match, and it and those after it would be lost.
            const bool changed =
                next != changes.end() && next->country == c && next->classIndex == k;
            if (!changed && hidden.empty())
                continue;
            ListChange change = changed ? *next++ : ListChange{c, k, {}, {}, {}};
            change.hidden = std::move(hidden);
            all.push_back(std::move(change));
        }
    return all;
}

} // namespace rivure
