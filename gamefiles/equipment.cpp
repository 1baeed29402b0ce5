#include "gamefiles/equipment.h"

#include "model/countries.h"

#include <cstring>

namespace rivure {

namespace {

constexpr std::int64_t recordStart(std::int32_t unit) {
    return RecordsStart + static_cast<std::int64_t>(RecordSize) * unit;
}

} // namespace

std::string_view EquipmentCatalogue::UnitName(std::int32_t unit) const {
    if (unit < 1 || recordStart(unit) >= EquipmentImageSize)
        return {};
    const auto* start = reinterpret_cast<const char*>(EquipmentImage.data() + recordStart(unit));
    const std::size_t room = static_cast<std::size_t>(EquipmentImageSize - recordStart(unit));
    const void* nul = std::memchr(start, 0, room);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : room};
}

int EquipmentCatalogue::unitsOfClass(int classIndex,
                                     std::array<std::int32_t, AvailUnitEntries>& AvailUnit) const {
    if (!validClass(classIndex))
        return 0;
    const std::uint8_t code = ClassCode(classIndex);
    int rows = 0;
    for (std::int32_t n = 1; n <= LastRecord && rows < AvailUnitEntries; ++n) {
        const std::int64_t start = recordStart(n);
        if (EquipmentImage[start] == 0)
            break;
        if (EquipmentImage[start + ClassCodeOffset] == code)
            AvailUnit[rows++] = n;
    }
    return rows;
}

std::string availableRowText(const EquipmentCatalogue& catalogue, std::int32_t unit) {
    std::string text(catalogue.UnitName(unit));
    text += " (";
    text += std::to_string(unit);
    text += ')';
    return text;
}

EquipmentLoadResult ReadEquipment(ByteStream& file, EquipmentCatalogue& catalogue) {
    const std::optional<std::int64_t> length = file.length();
    if (!length)
        return {EquipmentLoad::Loaded, 0};
    if (*length > EquipmentImageSize)
        return {EquipmentLoad::TooLarge, *length};
    EquipmentCatalogue::Image image{};
    file.seek(0);
    for (std::int64_t i = 0; i < *length; ++i) {
        const int byte = file.get();
        if (byte < 0)
            break;
        image[i] = static_cast<unsigned char>(byte);
    }
    catalogue.EquipmentImage = image;
    return {EquipmentLoad::Loaded, *length};
}

EquipmentLoadResult LoadEquipmentFile(const std::string& path, EquipmentCatalogue& catalogue) {
    const std::unique_ptr<FileStream> file = FileStream::open(path);
    if (!file)
        return {EquipmentLoad::CannotOpen, 0};
    return ReadEquipment(*file, catalogue);
}

} // namespace rivure
