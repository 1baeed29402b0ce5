#pragma once

#include "rivure_version.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rivure {

class EquipmentCatalogue;
class PurchaseList;

inline constexpr std::string_view CommentLine =
    "ASCII DRAV file written by RIVUre Version " RIVURE_VERSION;

// Text written in text mode: every "\n" becomes CR LF, also one inside a unit
// name; no other byte changes. The same bytes on every platform.
class TextOutput {
  public:
    // capacity: the bytes expected, reserved at once.
    explicit TextOutput(std::size_t capacity = 0) { bytes_.reserve(capacity); }

    void write(std::string_view text);
    // Bytes that are already as written, their line ends CR LF: appended as
    // they are.
    void writeAsIs(std::string_view bytes) { bytes_ += bytes; }
    const std::string& bytes() const { return bytes_; }
    std::string takeBytes() && { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// A unit number as a unit line shows it: at least three digits, zero-filled
// on the left (7 is 007, 1234 is 1234).
std::string unitNumberText(std::int32_t unit);

// The ASCII DRAV file: the comment line, one block per country with a heading
// line per class and a line per unit, then "END".
void WriteListText(TextOutput& out, const PurchaseList& list, const EquipmentCatalogue& catalogue);

std::string listTextBytes(const PurchaseList& list, const EquipmentCatalogue& catalogue);

// Writes the file whole or not at all; see writeFileWhole.
bool writeListFile(const std::string& path, const PurchaseList& list,
                   const EquipmentCatalogue& catalogue, std::string& error);

} // namespace rivure
