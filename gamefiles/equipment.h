#pragma once

#include "platform/load_result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rivure {

class ByteStream;

inline constexpr std::int64_t EquipmentImageSize = 25000;
inline constexpr int RecordSize = 50;
inline constexpr int RecordsStart = 2;
inline constexpr int ClassCodeOffset = 20;
// The last record whose name and class code lie inside the image: 499.
inline constexpr int LastRecord =
    static_cast<int>((EquipmentImageSize - RecordsStart - ClassCodeOffset - 1) / RecordSize);
inline constexpr int AvailUnitEntries = 400;

// The game's equipment file held byte for byte: 2 bytes not read, then
// 50-byte records, record n naming unit number n.
class EquipmentCatalogue {
  public:
    using Image = std::array<unsigned char, EquipmentImageSize>;
    Image EquipmentImage{};

    // The bytes of record n's name up to its NUL, never past the image; empty
    // for a number below 1 or a record that starts past the image's end.
    std::string_view UnitName(std::int32_t unit) const;

    // The catalogue is records 1 to lastUnit(): up to the first record whose
    // first byte is 0, and at most up to record 499.
    std::int32_t lastUnit() const;

    // The class-code byte of a unit of the catalogue (1 to lastUnit()).
    std::uint8_t classCodeOf(std::int32_t unit) const;

    // The catalogue's units whose class-code byte is the class's code, in unit
    // order. Fills AvailUnit with the first 400 and returns their number.
    int unitsOfClass(int classIndex, std::array<std::int32_t, AvailUnitEntries>& AvailUnit) const;
};

// The text of a row of the available list: name, " (", number, ")".
std::string availableRowText(const EquipmentCatalogue& catalogue, std::int32_t unit);

enum class EquipmentLoad {
    Loaded,
    CannotOpen,
    TooLarge,   // more than 25000 bytes; nothing was copied
    NotAFile,   // a device, a pipe or the like: not read
    CannotRead, // a read failed (error) or the file changed size while read (error 0)
};

// The load of an equipment file; size is its length when it could be told.
using EquipmentLoadResult = LoadResult<EquipmentLoad>;

// Copies the stream into the image from index 0. A stream whose length cannot
// be told, or that does not hold as many bytes as its length says, cannot be
// read. On any outcome but Loaded the catalogue is left as it was.
EquipmentLoadResult readEquipment(ByteStream& file, EquipmentCatalogue& catalogue);
EquipmentLoadResult loadEquipmentFile(const std::string& path, EquipmentCatalogue& catalogue);

// The same into a catalogue of its own, read straight into its image without
// a copy: on Loaded catalogue holds it, otherwise catalogue is left as it was.
EquipmentLoadResult readEquipment(ByteStream& file, std::unique_ptr<EquipmentCatalogue>& catalogue);
EquipmentLoadResult loadEquipmentFile(const std::string& path,
                                      std::unique_ptr<EquipmentCatalogue>& catalogue);

// One line for the user on why the equipment file could not be loaded,
// naming it; empty when it was.
std::string equipmentLoadMessage(const EquipmentLoadResult& result);

} // namespace rivure
