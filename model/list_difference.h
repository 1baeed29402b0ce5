#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rivure {

class PurchaseList;

// How one class list differs between two tables. A list whose units differ in
// order alone has a change with nothing added and nothing removed.
struct ListChange {
    int country = 0;
    int classIndex = 0;
    std::vector<std::int32_t> added;
    std::vector<std::int32_t> removed;
    // Units of before's table that stood behind a 0 in the list, where no
    // reader sees them; a table packed for the game has no room for them.
    std::vector<std::int32_t> hidden;
};

// The units of a class list that stand behind its first 0, before its end
// value: there as the game's list holds them, unseen by every reader.
std::vector<std::int32_t> unitsBehindAZero(const PurchaseList& list, int country, int classIndex);

// The units of from that in lacks, in from's order, counting a unit that
// stands twice twice.
std::vector<std::int32_t> missingFrom(std::span<const std::int32_t> from,
                                      std::span<const std::int32_t> in);

// Every class list, in the game's order, whose units read differently in
// after than in before; empty when the two tables hold the same lists.
std::vector<ListChange> changesBetween(const PurchaseList& before, const PurchaseList& after);

// changes, in the game's order, with the hidden units of every list of before
// added (and a change for each list that holds any): what writing after over
// before takes away, since packing leaves no room behind a list's end.
std::vector<ListChange> withHiddenUnits(const std::vector<ListChange>& changes,
                                        const PurchaseList& before);

} // namespace rivure
