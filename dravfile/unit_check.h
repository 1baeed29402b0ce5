#pragma once

// The units of a DRAV file checked against the game's equipment catalogue:
// the file's number counts, and a class or name that differs from the
// catalogue's is worth a warning, not a refusal. A number that the catalogue
// does not hold is a typo as a rule, and refused, unless the game's list
// already holds it there (so that the game's own list always applies back).

#include "dravfile/reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rivure {

class EquipmentCatalogue;

enum class UnitProblem {
    NotInCatalogue, // the number lies past the catalogue's last unit
    OtherClass,     // the catalogue gives the unit another class code
    OtherName,      // the catalogue names the unit otherwise
};

struct UnitWarning {
    UnitProblem problem = UnitProblem::NotInCatalogue;
    UnitLine line;              // the file's unit line
    std::int32_t lastUnit = 0;  // NotInCatalogue: the catalogue's last unit
    std::uint8_t classCode = 0; // OtherClass: the catalogue's class code
    std::string catalogueName;  // OtherName: without trailing blanks
    // NotInCatalogue: the game's current list holds the unit in the same
    // class list of the same country.
    bool inGameList = false;
};

// The warnings about every unit line of contents, in line order: a unit past
// the catalogue gets only that warning, any other unit one for its class and
// one for its name where they differ. current, when given, is the game's
// list now, for inGameList.
std::vector<UnitWarning> checkUnits(const ListTextContents& contents,
                                    const EquipmentCatalogue& catalogue,
                                    const PurchaseList* current = nullptr);

// The warnings that refuse the file, in line order: units that are neither
// in the catalogue nor in the game's current list at that place.
std::vector<const UnitWarning*> refusals(const std::vector<UnitWarning>& warnings);

// "file: line 7: unit 12 is of the class ..." for the user.
std::string unitWarningMessage(const std::string& file, const UnitWarning& warning);

// The name to show for a unit: the catalogue's when there is one, else the
// name on the file's first line of that unit, else nothing.
std::string unitNameFor(std::int32_t unit, const EquipmentCatalogue* catalogue,
                        const ListTextContents& contents);

} // namespace rivure
