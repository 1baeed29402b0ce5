#pragma once

#include "model/purchase_table.h"
#include "platform/byte_stream.h"

#include <cstdint>

namespace rivure {

// Where the purchase list sits in the game executable: the marker "December"
// is a string of its own in the scan window, and the 619 little-endian values
// begin 27 bytes after the marker's terminating zero byte.
inline constexpr std::int64_t ScanStart = 700000;
inline constexpr std::int64_t ScanEnd = 800000;
inline constexpr int MarkerGap = 27;
inline constexpr int StringLimit = 127;
inline constexpr char ListMarker[] = "December";

// Reads the next string from the stream's position into buffer (limit + 1
// bytes at least): zero bytes are passed over, then up to limit + 1 bytes are
// stored, ending with the first zero byte. Returns true when the end of the
// stream came first; the buffer is then not to be compared.
bool ReadZString(unsigned char* buffer, int limit, ByteStream& file);

// The offset of the list's first value, or 0 when it is not found.
std::int32_t FindListOffset(ByteStream& file);

// Reads the 619 values from offset on; false when the stream ends first.
bool ReadListValues(ByteStream& file, std::int32_t offset, RawList& RawPurchaseList);

// Finds and reads the 619 values into RawPurchaseList. False when the marker
// is not found (RawPurchaseList untouched) or the stream ends inside the list.
bool ReadRawList(ByteStream& file, RawList& RawPurchaseList);

} // namespace rivure
