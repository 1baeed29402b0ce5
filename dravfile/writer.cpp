#include "dravfile/writer.h"

#include "gamefiles/equipment.h"
#include "model/countries.h"
#include "model/purchase_table.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace rivure {

void TextOutput::write(std::string_view text) {
    for (std::size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
        bytes_.append(text.data(), lineEnd);
        bytes_ += "\r\n";
        text.remove_prefix(lineEnd + 1);
    }
    bytes_ += text;
}

namespace {

// Writes unit's number zero-filled to three digits at at; returns its end.
// The unit is 1 or above.
char* putUnitNumber(std::int32_t unit, char* at) {
    char digits[12];
    const auto count =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, unit).ptr - digits);
    at = std::fill_n(at, count < 3 ? 3 - count : 0, '0');
    return std::copy(digits, digits + count, at);
}

// "\n     %03d " for a unit number.
std::string_view unitLineStart(std::int32_t unit, std::array<char, 24>& line) {
    constexpr std::string_view indent = "\n     ";
    char* at = std::copy(indent.begin(), indent.end(), line.data());
    at = putUnitNumber(unit, at);
    *at++ = ' ';
    return {line.data(), static_cast<std::size_t>(at - line.data())};
}

} // namespace

std::string unitNumberText(std::int32_t unit) {
    std::array<char, 16> text;
    return {text.data(), putUnitNumber(unit, text.data())};
}

void WriteListText(TextOutput& out, const PurchaseList& list, const EquipmentCatalogue& catalogue) {
    std::array<char, 24> number;
    out.write(CommentLine);
    for (int c = 0; c < CountryCount; ++c) {
        out.write("\n");
        out.write(CountryNames[c]);
        out.write("\n");
        for (int k = 0; k < ClassCount; ++k) {
            out.write("  ");
            out.write(ClassNames[k]);
            out.write(" ");
            for (const std::int32_t unit : list.ClassListUnits(c, k)) {
                out.write(unitLineStart(unit, number));
                out.write(catalogue.UnitName(unit));
            }
            out.write("\n");
        }
    }
    out.write("END\n");
}

std::string listTextBytes(const PurchaseList& list, const EquipmentCatalogue& catalogue) {
    // A full list of the game's 451 slots is about 14 KB; one reservation
    // holds it with names of any length up to the catalogue's.
    constexpr std::size_t Expected = 32 * 1024;
    TextOutput out(Expected);
    WriteListText(out, list, catalogue);
    return std::move(out).takeBytes();
}

bool writeListFile(const std::string& path, const PurchaseList& list,
                   const EquipmentCatalogue& catalogue, std::string& error) {
    return writeFileWhole(path, listTextBytes(list, catalogue), error);
}

} // namespace rivure
