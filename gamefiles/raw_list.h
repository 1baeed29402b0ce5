#pragma once

// The purchase list as the game executable holds it: found by its marker,
// read as 619 little-endian values, unpacked into the purchase table, and the
// other way round, packed and put back into the executable's bytes.

#include "model/list_shape.h"
#include "platform/load_result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace rivure {

class ByteStream;
class PurchaseList;

// The game's raw list: the 168 class lists one after another, each its unit
// numbers followed by one negative value; 619 = 451 slots + 168 end values.
inline constexpr int RawListLength = 619;
using RawList = std::array<std::int16_t, RawListLength>;

// Where the purchase list sits in the game executable: the marker "December"
// is a string of its own in the scan window, and the 619 little-endian values
// begin 27 bytes after the marker's terminating zero byte.
inline constexpr std::int64_t ScanStart = 700000;
inline constexpr std::int64_t ScanEnd = 800000;
inline constexpr int MarkerGap = 27;
inline constexpr int StringLimit = 127;
inline constexpr char ListMarker[] = "December";
// The scan decides on strings that end before ScanEnd, and the list of a
// marker found there begins at ScanEnd - 1 + MarkerGap at the latest: the
// bytes from ScanStart on, this many of them, are all that a load looks at.
inline constexpr std::size_t ListRegionBytes =
    ScanEnd - 1 + MarkerGap + 2 * RawListLength - ScanStart;

// Reads the next string of bytes from position on, as the scan reads strings:
// zero bytes are passed over, then bytes are taken up to and with the first
// zero byte, at most limit + 1 of them (a longer run of non-zero bytes is
// read in pieces). Returns true when bytes end before the string does;
// otherwise string holds the bytes taken and position lies just past them.
bool ReadZString(std::span<const unsigned char> bytes, std::size_t& position, int limit,
                 std::span<const unsigned char>& string);

// The offset of the list's first value, or 0 when it is not found. Reads the
// bytes from ScanStart on once, into memory.
std::int32_t FindListOffset(ByteStream& file);

enum class ListLoad {
    Loaded,
    CannotOpen,     // the game executable cannot be opened or read whole
    MarkerNotFound, // no marker in the scan window
    Truncated,      // the file ends inside the list
    DoesNotFit,     // the raw list does not fit the purchase table
    NotAFile,       // a device, pipe or the like: not read
    CannotRead,     // a read failed (error), or the file changed while it was read (error 0)
    TooLarge,       // larger than a game executable can be: not read
};

// The load of a game executable's list, naming the file.
using ListLoadResult = LoadResult<ListLoad>;

// The list of a game executable: finds it, reads its values and unpacks them.
// The outcome is one of Loaded, MarkerNotFound, Truncated, DoesNotFit and
// CannotRead (with the stream's read error); the path is left empty. offset is
// set to the list's first value once the marker is found, RawPurchaseList once
// the values are read whole (Loaded, DoesNotFit), list only on Loaded;
// otherwise each is left as it was. The bytes looked at are read into buffer
// when it holds ListRegionBytes, else into a buffer of its own.
ListLoadResult readGameList(ByteStream& file, RawList& RawPurchaseList, PurchaseList& list,
                            std::int32_t& offset, std::span<unsigned char> buffer = {});

// The same for a file's bytes held in memory, looked at where they lie.
ListLoadResult readGameList(std::span<const unsigned char> bytes, RawList& RawPurchaseList,
                            PurchaseList& list, std::int32_t& offset);

// The same into a list of its own, made once the bytes read are given back
// (so that it takes the memory they had): list is set on Loaded only.
ListLoadResult readGameList(ByteStream& file, RawList& RawPurchaseList,
                            std::unique_ptr<PurchaseList>& list, std::int32_t& offset);

// Finds and reads the 619 values into RawPurchaseList: true when they were
// read whole. On false RawPurchaseList is left as it was.
bool ReadRawList(ByteStream& file, RawList& RawPurchaseList);

// Fills the table from the raw list and counts UsedSlots. Returns false and
// leaves the list untouched when the raw list does not fit the table: a class
// list of 49 or more values before its end value, or fewer than 168 end values.
bool UnpackRawList(const RawList& RawPurchaseList, PurchaseList& list);

// The raw list of 168 class lists in the game's order (country by country,
// class by class): each its units followed by -1, and -1 in every value left
// over. False, with raw untouched, when the units do not fit the 619 values
// or a unit number does not fit 16 bits.
using ClassListsInOrder = std::array<std::span<const std::int32_t>, CountryCount * ClassCount>;
bool packClassLists(const ClassListsInOrder& lists, RawList& raw);

// The raw list of list's class lists, as packClassLists packs them.
bool packRawList(const PurchaseList& list, RawList& raw);

// Puts the 619 values little-endian into bytes from offset on. False, with
// bytes untouched, when the list would not lie wholly inside them.
bool putListValues(std::string& bytes, std::int64_t offset, const RawList& raw);

// One line for the user on why the list could not be loaded, naming the file;
// empty when it was.
std::string listLoadMessage(const ListLoadResult& result);

} // namespace rivure
