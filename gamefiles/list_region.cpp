#include "gamefiles/list_region.h"

#include <algorithm>
#include <cstring>

namespace rivure {

bool ReadZString(unsigned char* buffer, int limit, ByteStream& file) {
    for (;;) {
        const std::span<const unsigned char> bytes = file.buffered();
        if (bytes.empty())
            return true;
        const auto first =
            std::find_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
        file.consume(static_cast<std::size_t>(first - bytes.begin()));
        if (first != bytes.end())
            break;
    }
    // At most limit + 1 bytes, the first of them not zero, up to and with the
    // first zero byte.
    const std::size_t room = static_cast<std::size_t>(std::max(limit, 0)) + 1;
    std::size_t stored = 0;
    while (stored < room) {
        const std::span<const unsigned char> bytes = file.buffered();
        if (bytes.empty())
            return true;
        const std::size_t count = std::min(bytes.size(), room - stored);
        const auto* zero = static_cast<const unsigned char*>(std::memchr(bytes.data(), 0, count));
        const std::size_t taken = zero ? static_cast<std::size_t>(zero - bytes.data()) + 1 : count;
        std::memcpy(buffer + stored, bytes.data(), taken);
        file.consume(taken);
        stored += taken;
        if (zero)
            break;
    }
    return false;
}

namespace {

// Moves a scan that stands at the start of a string past the buffered strings
// in front of the next byte that could begin the marker. None of them is the
// marker, and the strings behind a zero byte, or behind whole pieces of
// StringLimit + 1 bytes of a long run, are the same however they were
// reached; so the scan goes on exactly as if it had read them one by one.
// Nothing is passed over from the end of the window on.
void passOverStringsBeforeMarkerStart(ByteStream& file) {
    const std::int64_t position = file.tell();
    if (position >= ScanEnd)
        return;
    const std::span<const unsigned char> bytes = file.buffered();
    if (bytes.empty())
        return;
    const std::size_t window =
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(ScanEnd - position));
    const unsigned char* const start = bytes.data();
    const auto* candidate =
        static_cast<const unsigned char*>(std::memchr(start, ListMarker[0], window));
    const unsigned char* const end = candidate ? candidate : start + window;
    const unsigned char* runStart = end;
    while (runStart != start && runStart[-1] != 0)
        --runStart;
    constexpr std::size_t piece = StringLimit + 1;
    file.consume(runStart != start ? static_cast<std::size_t>(runStart - start)
                                   : static_cast<std::size_t>(end - start) / piece * piece);
}

} // namespace

std::int32_t FindListOffset(ByteStream& file) {
    unsigned char buffer[StringLimit + 1]{};
    constexpr std::size_t markerBytes = sizeof ListMarker; // with its terminator
    file.seek(ScanStart);
    for (;;) {
        passOverStringsBeforeMarkerStart(file);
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
