/*
 * Builds the text of an ASCII DRAV file in memory and saves it. WriteListText sends the pieces
 * through a TextOutput, which sets the line ends; listTextBytes returns the result, and
 * writeListFile hands it to writeFileWhole in one go.
 */
#include "export/list_text.h"

#include "model/countries.h"
#include "platform/whole_file.h"

#include <cstdio>

namespace rivure {

void TextOutput::write(std::string_view text) {
    // Callers pass a bare "\n": text already holding CR LF would come out as CR CR LF.
    for (const char c : text) {
        if (c == '\n')
            bytes_ += '\r';
        bytes_ += c;
    }
}

void WriteListText(TextOutput& out, const PurchaseList& list, const EquipmentCatalogue& catalogue) {
    out.write(CommentLine);
    for (int c = 0; c < CountryCount; ++c) {
        out.write("\n");
        out.write(CountryNames[c]);
        out.write("\n");
        for (int k = 0; k < ClassCount; ++k) {
            out.write("  ");
            out.write(ClassNames[k]);
            out.write(" ");
            // Each unit opens its own line, so a class without units still gets just one line end.
            for (const std::int32_t unit : list.ClassListUnits(c, k)) {
                char number[24];
                // Unit 7 gives 007; the longest int needs 19 bytes with the final NUL, within the
                // 24.
                std::snprintf(number, sizeof number, "\n     %03d ", static_cast<int>(unit));
                out.write(number);
                out.write(catalogue.UnitName(unit));
            }
            out.write("\n");
        }
    }
    out.write("END\n");
}

std::string listTextBytes(const PurchaseList& list, const EquipmentCatalogue& catalogue) {
    TextOutput out;
    WriteListText(out, list, catalogue);
    return out.bytes();
}

bool writeListFile(const std::string& path, const PurchaseList& list,
                   const EquipmentCatalogue& catalogue, std::string& error) {
    return writeFileWhole(path, listTextBytes(list, catalogue), error);
}

} // namespace rivure
