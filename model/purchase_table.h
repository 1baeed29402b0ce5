#pragma once

#include "model/list_shape.h"

#include <array>
#include <cstdint>
#include <span>

namespace rivure {

inline constexpr int TotalSlots = 451;
inline constexpr int ListEntries = 48;

using ClassList = std::array<std::int32_t, ListEntries>;
using Table = std::array<std::array<ClassList, ClassCount>, CountryCount>;

// The editor's working copy of the purchase list with its slot accounting.
//
// Reading rule: the units of a class list are its entries from entry 0 up to,
// not including, the first entry below 1, and at most 48. Every reader goes
// through ClassListUnits.
class PurchaseList {
  public:
    Table PurchaseTable{};
    std::int32_t UsedSlots = 0;

    int FreeSlots() const { return TotalSlots - UsedSlots; }
    bool CanAdd() const { return UsedSlots < TotalSlots; }

    // Empty for a country or class index out of range.
    std::span<const std::int32_t> ClassListUnits(int country, int classIndex) const;

    // Appends the unit; false, with nothing changed, when no slot is free or
    // all 48 entries hold units. A unit placed into entry 47 leaves the list
    // without an end value.
    bool AddUnit(int country, int classIndex, std::int32_t unit);

    // Takes the unit in entry row out and closes the gap; false, with nothing
    // changed, when row is outside 0..47 or entry row holds no unit.
    bool RemoveUnit(int country, int classIndex, int row);
};

} // namespace rivure
