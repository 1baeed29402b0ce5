#pragma once

// The scan for the purchase list read one byte at a time, as plainly as it can
// be written, for tests and fuzz targets to hold the real scan against.

#include "gamefiles/raw_list.h"

#include <cstdint>
#include <cstring>

namespace rivure::test {

// byteAt(offset) is the file's byte at offset (0 to 255), or -1 past its end.
template <class ByteAt> std::int32_t scanByteByByte(const ByteAt& byteAt) {
    std::int64_t position = ScanStart;
    for (;;) {
        while (byteAt(position) == 0)
            ++position;
        unsigned char string[StringLimit + 1];
        int stored = 0;
        do {
            const int byte = byteAt(position);
            if (byte < 0)
                return 0;
            string[stored++] = static_cast<unsigned char>(byte);
            ++position;
        } while (stored < StringLimit + 1 && string[stored - 1] != 0);
        const bool isMarker = stored == static_cast<int>(sizeof ListMarker) &&
                              std::memcmp(string, ListMarker, sizeof ListMarker) == 0;
        if (position >= ScanEnd)
            return 0;
        if (isMarker)
            return static_cast<std::int32_t>(position + MarkerGap);
    }
}

} // namespace rivure::test
