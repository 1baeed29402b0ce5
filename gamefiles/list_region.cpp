#include "gamefiles/list_region.h"

#include <cstring>

namespace rivure {

bool ReadZString(unsigned char* buffer, int limit, ByteStream& file) {
    int byte = file.get();
    while (byte == 0)
        byte = file.get();
    if (byte < 0)
        return true;
    buffer[0] = static_cast<unsigned char>(byte);
    for (int stored = 0; stored < limit && buffer[stored] != 0; ++stored) {
        byte = file.get();
        if (byte < 0)
            return true;
        buffer[stored + 1] = static_cast<unsigned char>(byte);
    }
    return false;
}

std::int32_t FindListOffset(ByteStream& file) {
    unsigned char buffer[StringLimit + 1]{};
    constexpr std::size_t markerBytes = sizeof ListMarker; // with its terminator
    file.seek(ScanStart);
    for (;;) {
        if (ReadZString(buffer, StringLimit, file))
            return 0;
        const bool isMarker = std::memcmp(buffer, ListMarker, markerBytes) == 0;
        const std::int64_t q = file.tell();
        if (q >= ScanEnd)
            return 0;
        if (isMarker)
            return static_cast<std::int32_t>(q + MarkerGap);
    }
}

bool ReadRawList(ByteStream& file, RawList& RawPurchaseList) {
    const std::int32_t offset = FindListOffset(file);
    return offset != 0 && ReadListValues(file, offset, RawPurchaseList);
}

bool ReadListValues(ByteStream& file, std::int32_t offset, RawList& RawPurchaseList) {
    file.seek(offset);
    for (std::int16_t& value : RawPurchaseList) {
        const int low = file.get();
        const int high = low < 0 ? -1 : file.get();
        if (high < 0)
            return false;
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return true;
}

} // namespace rivure
