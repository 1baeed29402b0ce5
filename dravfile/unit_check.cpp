/*
 * Compares the unit lines read from a DRAV file with the equipment catalogue and puts the
 * differences into words for the user. checkUnits collects the warnings, refusals picks out those
 * that stop the file, and unitWarningMessage words a single one. Each warning carries its own copy
 * of the unit line, so it does not depend on the contents it came from.
 */
#include "dravfile/unit_check.h"

#include "gamefiles/equipment.h"
#include "model/countries.h"

namespace rivure {

std::vector<UnitWarning> checkUnits(const ListTextContents& contents,
                                    const EquipmentCatalogue& catalogue,
                                    const PurchaseList* current) {
    std::vector<UnitWarning> warnings;
    const std::int32_t lastUnit = catalogue.lastUnit();
    for (const UnitLine& line : contents.unitLines) {
        // This test comes first because a number past the end has no class or name to compare.
        // With a last unit of 300, unit 300 goes on to those checks and 301 stops here.
        if (line.unit > lastUnit) {
            bool inGameList = false;
            // Without a current list the flag stays false, so refusals will include the unit. The
            // same number in another class or country does not count.
            if (current != nullptr)
                for (const std::int32_t unit :
                     current->ClassListUnits(line.country, line.classIndex))
                    inGameList = inGameList || unit == line.unit;
            warnings.push_back({UnitProblem::NotInCatalogue, line, lastUnit, 0, {}, inGameList});
            continue;
        }
        const std::uint8_t code = catalogue.classCodeOf(line.unit);
        if (code != ClassCode(line.classIndex))
            warnings.push_back({UnitProblem::OtherClass, line, lastUnit, code, {}});
        // The name is trimmed because the line's own name was; otherwise padding alone would give
        // a warning.
        const std::string_view name = withoutTrailingBlanks(catalogue.UnitName(line.unit));
        if (line.name != name)
            warnings.push_back({UnitProblem::OtherName, line, lastUnit, code, std::string(name)});
    }
    return warnings;
}

// The pointers lead into warnings, which must outlive them and not grow or be reordered meanwhile.
std::vector<const UnitWarning*> refusals(const std::vector<UnitWarning>& warnings) {
    std::vector<const UnitWarning*> refused;
    for (const UnitWarning& warning : warnings)
        if (warning.problem == UnitProblem::NotInCatalogue && !warning.inGameList)
            refused.push_back(&warning);
    return refused;
}

namespace {

std::string classDescription(std::uint8_t code) {
    if (const std::optional<int> classIndex = classOfCode(code))
        return std::string(ClassNames[*classIndex]) + ", code " + std::to_string(code);
    return "code " + std::to_string(code) + ", no purchase class";
}

} // namespace

std::string unitWarningMessage(const std::string& file, const UnitWarning& warning) {
    const UnitLine& line = warning.line;
    const std::string where =
        file + ": line " + std::to_string(line.line) + ": unit " + std::to_string(line.unit);
    switch (warning.problem) {
    case UnitProblem::NotInCatalogue:
        return where + " is not in the equipment catalogue, which holds units 1 to " +
               std::to_string(warning.lastUnit);
    case UnitProblem::OtherClass:
        return where + " is of the class " + classDescription(warning.classCode) + ", not " +
               std::string(ClassNames[line.classIndex]) + " (code " +
               std::to_string(ClassCode(line.classIndex)) + ")";
    case UnitProblem::OtherName:
        return where + " is named \"" + warning.catalogueName +
               "\" in the equipment catalogue, not \"" + line.name + "\"";
    }
    // Reached only if problem holds a value outside the three enumerators.
    return where;
}

std::string unitNameFor(std::int32_t unit, const EquipmentCatalogue* catalogue,
                        const ListTextContents& contents) {
    // A given catalogue decides alone: even an empty name from it does not fall back to the
    // file's.
    if (catalogue != nullptr)
        return std::string(catalogue->UnitName(unit));
    for (const UnitLine& line : contents.unitLines)
        if (line.unit == unit)
            return line.name;
    return {};
}

} // namespace rivure
