#include "model/list_difference.h"

#include <algorithm>
#include <map>

namespace rivure {

std::vector<std::int32_t> missingFrom(std::span<const std::int32_t> from,
                                      std::span<const std::int32_t> in) {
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

std::vector<ListChange> changesBetween(const PurchaseList& before, const PurchaseList& after) {
    std::vector<ListChange> changes;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            const auto old = before.ClassListUnits(c, k);
            const auto now = after.ClassListUnits(c, k);
            if (std::equal(old.begin(), old.end(), now.begin(), now.end()))
                continue;
            changes.push_back({c, k, missingFrom(now, old), missingFrom(old, now)});
        }
    return changes;
}

} // namespace rivure
