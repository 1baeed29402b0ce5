/*
 * Turns the outcome of reading a game file into text, with the limits taken from named constants
 * so that the wording follows a change to them. The two functions share no state, and Loaded gives
 * an empty string.
 */
#include "gamefiles/load_messages.h"

#include "gamefiles/list_region.h"

#include <cstring>

namespace rivure {

// errorNumber matters only for CannotOpen; the caller must save errno before another call
// overwrites it.
std::string listLoadMessage(ListLoad outcome, const std::string& path, int errorNumber) {
    switch (outcome) {
    case ListLoad::Loaded:
        return {};
    case ListLoad::CannotOpen:
        return "cannot open " + path + ": " + std::strerror(errorNumber);
    case ListLoad::MarkerNotFound:
        return path + ": no purchase list found (no \"" + ListMarker +
               "\" marker between offsets " + std::to_string(ScanStart) + " and " +
               std::to_string(ScanEnd) + ")";
    // The marker was found, but fewer than 1238 bytes (619 values of two bytes) follow from the
    // list's offset.
    case ListLoad::Truncated:
        return path + ": the file ends inside the purchase list";
    case ListLoad::DoesNotFit:
        return path + ": the purchase list does not fit (a class list of more than " +
               std::to_string(ListEntries) + " units, or fewer than " +
               std::to_string(CountryCount * ClassCount) + " list ends)";
    }
    return {};
}

// Takes the whole result because TooLarge also reports its length.
std::string equipmentLoadMessage(const EquipmentLoadResult& result, const std::string& path,
                                 int errorNumber) {
    switch (result.outcome) {
    case EquipmentLoad::Loaded:
        return {};
    case EquipmentLoad::CannotOpen:
        return "cannot open " + path + ": " + std::strerror(errorNumber);
    case EquipmentLoad::TooLarge:
        return path + " is " + std::to_string(result.length) +
               " bytes; an equipment file holds at most " + std::to_string(EquipmentImageSize);
    }
    return {};
}

} // namespace rivure
