#pragma once

#include "model/purchase_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rivure {

// How one class list differs between two tables. A list whose units differ in
// order alone has a change with nothing added and nothing removed.
struct ListChange {
    int country = 0;
    int classIndex = 0;
    std::vector<std::int32_t> added;
    std::vector<std::int32_t> removed;
};

// The units of from that in lacks, in from's order, counting a unit that
// stands twice twice.
std::vector<std::int32_t> missingFrom(std::span<const std::int32_t> from,
                                      std::span<const std::int32_t> in);

// Every class list, in the game's order, whose units read differently in
// after than in before; empty when the two tables hold the same lists.
std::vector<ListChange> changesBetween(const PurchaseList& before, const PurchaseList& after);

} // namespace rivure
