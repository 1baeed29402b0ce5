#include "dravfile/writer.h"

#include "gamefiles/equipment.h"
#include "model/countries.h"
#include "model/purchase_table.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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

// The pieces of a text gathered in a small buffer and handed on to out in
// blocks: a few appends to the text instead of one for each piece.
class Gathered {
  public:
    explicit Gathered(TextOutput& out) : out_(out) {}
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;
    ~Gathered() { flush(); }

    // Bytes as they are written, their line ends CR LF.
    void asIs(std::string_view bytes) {
        if (bytes.size() > buffer_.size() - used_) {
            flush();
            if (bytes.size() > buffer_.size()) {
                out_.writeAsIs(bytes);
                return;
            }
        }
        std::copy(bytes.begin(), bytes.end(), buffer_.data() + used_);
        used_ += bytes.size();
    }

    // Text whose line ends are "\n", each written as CR LF.
    void text(std::string_view text) {
        for (std::size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
            asIs(text.substr(0, lineEnd));
            asIs("\r\n");
            text.remove_prefix(lineEnd + 1);
        }
        asIs(text);
    }

    // "\r\n     %03d " for a unit number.
    void unitLineStart(std::int32_t unit) {
        constexpr std::string_view indent = "\r\n     ";
        constexpr std::size_t longest = indent.size() + 11 + 1;
        if (buffer_.size() - used_ < longest)
            flush();
        char* at = std::copy(indent.begin(), indent.end(), buffer_.data() + used_);
        at = putUnitNumber(unit, at);
        *at++ = ' ';
        used_ = static_cast<std::size_t>(at - buffer_.data());
    }

  private:
    void flush() {
        out_.writeAsIs({buffer_.data(), used_});
        used_ = 0;
    }

    TextOutput& out_;
    std::array<char, 512> buffer_;
    std::size_t used_ = 0;
};

} // namespace

std::string unitNumberText(std::int32_t unit) {
    std::array<char, 16> text;
    return {text.data(), putUnitNumber(unit, text.data())};
}

void WriteListText(TextOutput& out, const PurchaseList& list, const EquipmentCatalogue& catalogue) {
    // Only the units' names can hold a line end of their own; every other
    // piece is written as it is, its line ends CR LF already.
    constexpr std::string_view lineEnd = "\r\n";
    Gathered text(out);
    text.asIs(CommentLine);
    for (int c = 0; c < CountryCount; ++c) {
        text.asIs(lineEnd);
        text.asIs(CountryNames[c]);
        text.asIs(lineEnd);
        for (int k = 0; k < ClassCount; ++k) {
            text.asIs("  ");
            text.asIs(ClassNames[k]);
            text.asIs(" ");
            for (const std::int32_t unit : list.ClassListUnits(c, k)) {
                text.unitLineStart(unit);
                text.text(catalogue.UnitName(unit));
            }
            text.asIs(lineEnd);
        }
    }
    text.asIs("END\r\n");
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
