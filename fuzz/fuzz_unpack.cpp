// UnpackRawList on arbitrary 619 values, then any sequence of Add and Remove.
//
// Input: 1238 bytes of raw values, little-endian (missing bytes read as 0xFF,
// so a short input still ends its lists), then operations of 4 bytes each:
// kind and country, class, and two bytes of row or unit number.

#include "fuzz/fuzz_check.h"
#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using rivure::ClassCount;
using rivure::CountryCount;
using rivure::ListEntries;
using rivure::TotalSlots;

// The table as this test reads it: the units of each class list, and the count
// of slots used.
struct Model {
    std::vector<std::int32_t> units[CountryCount][ClassCount];
    std::int32_t usedSlots = 0;
};

// The raw list read plainly: 168 runs of values that are not negative, each
// ended by one negative value; a run of more than 48 values or a list that ends
// first does not fit. A value 0 is counted and ends what the list presents.
std::optional<Model> referenceUnpack(const rivure::RawList& raw) {
    Model model;
    std::size_t p = 0;
    for (int c = 0; c < CountryCount; ++c) {
        for (int k = 0; k < ClassCount; ++k) {
            std::size_t run = 0;
            bool presenting = true;
            for (;;) {
                if (p == raw.size())
                    return std::nullopt;
                const std::int16_t value = raw[p++];
                if (value < 0)
                    break;
                if (++run > static_cast<std::size_t>(ListEntries))
                    return std::nullopt;
                ++model.usedSlots;
                presenting = presenting && value >= 1;
                if (presenting)
                    model.units[c][k].push_back(value);
            }
        }
    }
    return model;
}

void checkAgainst(const rivure::PurchaseList& list, const Model& model) {
    FUZZ_CHECK(list.UsedSlots == model.usedSlots);
    FUZZ_CHECK(list.UsedSlots >= 0 && list.UsedSlots <= TotalSlots);
    FUZZ_CHECK(list.FreeSlots() == TotalSlots - list.UsedSlots);
    FUZZ_CHECK(list.CanAdd() == (list.UsedSlots < TotalSlots));
    for (int c = 0; c < CountryCount; ++c) {
        for (int k = 0; k < ClassCount; ++k) {
            const auto units = list.ClassListUnits(c, k);
            const auto& expected = model.units[c][k];
            FUZZ_CHECK(units.size() == expected.size());
            FUZZ_CHECK(std::equal(units.begin(), units.end(), expected.begin()));
        }
    }
}

bool allZero(const rivure::PurchaseList& list) {
    for (const auto& country : list.PurchaseTable)
        for (const auto& entries : country)
            if (std::any_of(entries.begin(), entries.end(), [](std::int32_t v) { return v != 0; }))
                return false;
    return list.UsedSlots == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto byteAt = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0xFF; };
    rivure::RawList raw;
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(byteAt(2 * i) | byteAt(2 * i + 1) << 8));

    const std::optional<Model> reference = referenceUnpack(raw);
    rivure::PurchaseList list;
    const bool fits = rivure::UnpackRawList(raw, list);
    FUZZ_CHECK(fits == reference.has_value());

    // A failed unpack leaves the list as it was, whatever it held.
    rivure::PurchaseList edited;
    edited.PurchaseTable[3][5][0] = 42;
    edited.PurchaseTable[13][11][47] = -7;
    edited.UsedSlots = 17;
    const rivure::PurchaseList before = edited;
    FUZZ_CHECK(rivure::UnpackRawList(raw, edited) == fits);
    if (!fits) {
        FUZZ_CHECK(allZero(list));
        FUZZ_CHECK(edited.PurchaseTable == before.PurchaseTable &&
                   edited.UsedSlots == before.UsedSlots);
        return 0;
    }
    FUZZ_CHECK(edited.PurchaseTable == list.PurchaseTable && edited.UsedSlots == list.UsedSlots);

    Model model = *reference;
    checkAgainst(list, model);

    for (std::size_t at = 2 * raw.size(); at + 4 <= size; at += 4) {
        const int country = data[at] % 16 - 1; // -1 to 14: out of range at both ends
        const int classIndex = data[at + 1] % 14 - 1;
        const bool add = (data[at] & 0x80) != 0;
        const int value = data[at + 2] | data[at + 3] << 8;
        const rivure::Table table = list.PurchaseTable;
        bool changed = false;
        if (add) {
            const std::int32_t unit = 1 + value % 32767; // unit numbers the game can hold
            const bool valid = rivure::validCountry(country) && rivure::validClass(classIndex);
            const bool room = valid && model.usedSlots < TotalSlots &&
                              model.units[country][classIndex].size() < ListEntries;
            changed = list.AddUnit(country, classIndex, unit);
            FUZZ_CHECK(changed == room);
            if (changed) {
                model.units[country][classIndex].push_back(unit);
                ++model.usedSlots;
            }
        } else {
            const int row = value % 52 - 2; // -2 to 49
            const bool valid = rivure::validCountry(country) && rivure::validClass(classIndex) &&
                               row >= 0 && row < ListEntries;
            // A unit behind a 0 read from the game is counted but not presented;
            // removing it takes its slot back and leaves the presented units alone.
            const bool present = valid && table[country][classIndex][row] >= 1;
            changed = list.RemoveUnit(country, classIndex, row);
            FUZZ_CHECK(changed == present);
            if (changed) {
                auto& units = model.units[country][classIndex];
                if (static_cast<std::size_t>(row) < units.size())
                    units.erase(units.begin() + row);
                --model.usedSlots;
            }
        }
        // Only the class list worked on may change, and only when the result says so.
        for (int c = 0; c < CountryCount; ++c)
            for (int k = 0; k < ClassCount; ++k)
                if (!changed || c != country || k != classIndex)
                    FUZZ_CHECK(list.PurchaseTable[c][k] == table[c][k]);
        checkAgainst(list, model);
    }
    return 0;
}
