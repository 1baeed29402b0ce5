#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"
#include "platform/byte_stream.h"
#include "platform/read_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace rivure {

bool ReadZString(std::span<const unsigned char> bytes, std::size_t& position, int limit,
                 std::span<const unsigned char>& string) {
    // 1. Pass over zero bytes up to the first byte that is not zero.
    while (position < bytes.size() && bytes[position] == 0)
        ++position;
    if (position == bytes.size())
        return true;
    // 2. Take bytes from there up to and with the first zero byte, but no more
    // than limit + 1 of them.
    const std::size_t most = static_cast<std::size_t>(std::max(limit, 0)) + 1;
    const std::size_t room = std::min(most, bytes.size() - position);
    const void* zero = std::memchr(bytes.data() + position, 0, room);
    const std::size_t taken =
        zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) -
                                        (bytes.data() + position)) +
                   1
             : room;
    // 3. The bytes end before the string is complete.
    if (zero == nullptr && taken < most)
        return true;
    string = bytes.subspan(position, taken);
    position += taken;
    return false;
}

namespace {

// The ListRegionBytes bytes of a file from ScanStart on, or as many of them
// as it holds, wherever they were read into or lie.
class ListRegion {
  public:
    explicit ListRegion(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    // Of a file's bytes held in memory, looked at where they lie.
    static ListRegion of(std::span<const unsigned char> file) {
        if (file.size() <= static_cast<std::size_t>(ScanStart))
            return ListRegion({});
        return ListRegion(file.subspan(ScanStart).first(
            std::min<std::size_t>(file.size() - ScanStart, ListRegionBytes)));
    }

    // Read from a stream into into, of ListRegionBytes at least.
    static ListRegion read(ByteStream& file, std::span<unsigned char> into) {
        file.seek(ScanStart);
        return ListRegion(into.first(file.read(into.first(ListRegionBytes))));
    }

    // The scan window: the bytes before ScanEnd.
    std::span<const unsigned char> window() const {
        return bytes_.first(std::min<std::size_t>(bytes_.size(), ScanEnd - ScanStart));
    }

    // The list's 1238 bytes from offset on; empty when the file ends first.
    std::span<const unsigned char> list(std::int32_t offset) const {
        const std::size_t start = static_cast<std::size_t>(offset - ScanStart);
        if (start > bytes_.size() || bytes_.size() - start < 2 * RawListLength)
            return {};
        return bytes_.subspan(start, 2 * RawListLength);
    }

  private:
    std::span<const unsigned char> bytes_;
};

// The scan over the window held in memory: the first string that is the
// marker with its terminator, read before a string reaches ScanEnd, gives the
// list's offset. The window's end stands for the file's end: a string that it
// cuts short would end at ScanEnd or later.
std::int32_t listOffsetIn(std::span<const unsigned char> window) {
    // A file that ends before the window's start has no window, not even an
    // address to search from.
    if (window.empty())
        return 0;
    constexpr std::size_t piece = StringLimit + 1;
    std::size_t position = 0; // where a string of the scan begins, or zero bytes before one
    std::span<const unsigned char> string;
    for (;;) {
        // Only a string that begins with the marker's first byte can be the
        // marker. Every string the scan reads before the one that holds the
        // next such byte ends before that byte, inside the window, so passing
        // over them changes nothing. That string begins where its run of
        // non-zero bytes begins (behind a zero byte, or at position), plus
        // whole pieces of StringLimit + 1 bytes.
        const auto* first = static_cast<const unsigned char*>(
            std::memchr(window.data() + position, ListMarker[0], window.size() - position));
        if (first == nullptr)
            return 0;
        const std::size_t candidate = static_cast<std::size_t>(first - window.data());
        std::size_t runStart = candidate;
        while (runStart > position && window[runStart - 1] != 0)
            --runStart;
        position = runStart + (candidate - runStart) / piece * piece;

        if (ReadZString(window, position, StringLimit, string))
            return 0;
        const bool isMarker = string.size() == sizeof ListMarker &&
                              std::memcmp(string.data(), ListMarker, sizeof ListMarker) == 0;
        const std::int64_t q = ScanStart + static_cast<std::int64_t>(position);
        if (q >= ScanEnd)
            return 0;
        if (isMarker)
            return static_cast<std::int32_t>(q + MarkerGap);
    }
}

void decodeListValues(std::span<const unsigned char> bytes, RawList& raw) {
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
}

} // namespace

std::int32_t FindListOffset(ByteStream& file) {
    const ReadBuffer<unsigned char> buffer(ListRegionBytes);
    return listOffsetIn(ListRegion::read(file, {buffer.get(), ListRegionBytes}).window());
}

namespace {

// Finds the list in region and decodes its values into RawPurchaseList;
// Loaded when they were read whole, which are then still to be unpacked.
ListLoadResult listValuesIn(const ListRegion& region, RawList& RawPurchaseList,
                            std::int32_t& offset) {
    const std::int32_t found = listOffsetIn(region.window());
    if (found == 0)
        return {ListLoad::MarkerNotFound};
    offset = found;
    const std::span<const unsigned char> values = region.list(found);
    if (values.empty())
        return {ListLoad::Truncated};
    decodeListValues(values, RawPurchaseList);
    return {ListLoad::Loaded};
}

// The same for the region read from file into buffer, or when buffer is
// smaller than the region into one of its own, given back before it returns.
ListLoadResult readListValues(ByteStream& file, RawList& RawPurchaseList, std::int32_t& offset,
                              std::span<unsigned char> buffer) {
    ReadBuffer<unsigned char> own;
    if (buffer.size() < ListRegionBytes) {
        own = ReadBuffer<unsigned char>(ListRegionBytes);
        buffer = {own.get(), ListRegionBytes};
    }
    const ListRegion region = ListRegion::read(file, buffer);
    if (file.readError() != 0)
        // What was not read is not the end of the file.
        return {ListLoad::CannotRead, file.readError()};
    return listValuesIn(region, RawPurchaseList, offset);
}

} // namespace

ListLoadResult readGameList(ByteStream& file, RawList& RawPurchaseList, PurchaseList& list,
                            std::int32_t& offset, std::span<unsigned char> buffer) {
    ListLoadResult result = readListValues(file, RawPurchaseList, offset, buffer);
    if (result.outcome == ListLoad::Loaded && !UnpackRawList(RawPurchaseList, list))
        result.outcome = ListLoad::DoesNotFit;
    return result;
}

ListLoadResult readGameList(std::span<const unsigned char> bytes, RawList& RawPurchaseList,
                            PurchaseList& list, std::int32_t& offset) {
    ListLoadResult result = listValuesIn(ListRegion::of(bytes), RawPurchaseList, offset);
    if (result.outcome == ListLoad::Loaded && !UnpackRawList(RawPurchaseList, list))
        result.outcome = ListLoad::DoesNotFit;
    return result;
}

ListLoadResult readGameList(ByteStream& file, RawList& RawPurchaseList,
                            std::unique_ptr<PurchaseList>& list, std::int32_t& offset) {
    ListLoadResult result = readListValues(file, RawPurchaseList, offset, {});
    if (result.outcome != ListLoad::Loaded)
        return result;
    auto unpacked = std::make_unique<PurchaseList>();
    if (UnpackRawList(RawPurchaseList, *unpacked))
        list = std::move(unpacked);
    else
        result.outcome = ListLoad::DoesNotFit;
    return result;
}

bool ReadRawList(ByteStream& file, RawList& RawPurchaseList) {
    auto unpacked = std::make_unique<PurchaseList>();
    std::int32_t offset = 0;
    const ListLoad outcome = readGameList(file, RawPurchaseList, *unpacked, offset).outcome;
    return outcome == ListLoad::Loaded || outcome == ListLoad::DoesNotFit;
}

namespace {

// True when every class list of the raw list ends within it and fits its 48
// entries (a list may hold 48 units and then its end value, which is not
// stored).
bool rawListFits(const RawList& raw) {
    std::size_t p = 0;
    for (int l = 0; l < CountryCount * ClassCount; ++l) {
        for (int e = 0;; ++e) {
            if (p == raw.size())
                return false; // the raw list ends before this list's end value
            if (raw[p++] < 0)
                break;
            if (e == ListEntries)
                return false; // a 49th unit: the list does not fit its 48 entries
        }
    }
    return true;
}

} // namespace

bool UnpackRawList(const RawList& RawPurchaseList, PurchaseList& list) {
    // Checked first, so that a raw list that does not fit leaves list as it
    // was; then every entry of the table is written once, in place.
    if (!rawListFits(RawPurchaseList))
        return false;
    std::size_t p = 0;
    std::int32_t used = 0;
    for (auto& country : list.PurchaseTable) {
        for (ClassList& entries : country) {
            std::size_t e = 0;
            for (;;) {
                const std::int32_t value = RawPurchaseList[p++];
                if (value < 0) {
                    if (e < entries.size())
                        entries[e++] = value;
                    break;
                }
                entries[e++] = value;
                ++used;
            }
            std::fill(entries.begin() + static_cast<std::ptrdiff_t>(e), entries.end(), 0);
        }
    }
    list.UsedSlots = used;
    return true;
}

bool packClassLists(const ClassListsInOrder& lists, RawList& raw) {
    RawList packed;
    packed.fill(-1);
    std::size_t p = 0;
    for (const std::span<const std::int32_t> units : lists) {
        for (const std::int32_t unit : units) {
            if (unit > INT16_MAX || unit < INT16_MIN || p == packed.size())
                return false;
            packed[p++] = static_cast<std::int16_t>(unit);
        }
        if (p == packed.size())
            return false;
        ++p; // the end value, already -1
    }
    raw = packed;
    return true;
}

bool packRawList(const PurchaseList& list, RawList& raw) {
    ClassListsInOrder lists;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k)
            lists[static_cast<std::size_t>(c * ClassCount + k)] = list.ClassListUnits(c, k);
    return packClassLists(lists, raw);
}

bool putListValues(std::string& bytes, std::int64_t offset, const RawList& raw) {
    constexpr std::int64_t listBytes = 2 * RawListLength;
    if (offset < 0 || offset > static_cast<std::int64_t>(bytes.size()) - listBytes)
        return false;
    for (int i = 0; i < RawListLength; ++i) {
        const auto value = static_cast<std::uint16_t>(raw[i]);
        bytes[static_cast<std::size_t>(offset + 2 * i)] = static_cast<char>(value & 0xFF);
        bytes[static_cast<std::size_t>(offset + 2 * i + 1)] = static_cast<char>(value >> 8);
    }
    return true;
}

std::string listLoadMessage(const ListLoadResult& result) {
    const std::string& path = result.path;
    switch (result.outcome) {
    case ListLoad::MarkerNotFound:
        return path + ": no purchase list found (no \"" + ListMarker +
               "\" marker between offsets " + std::to_string(ScanStart) + " and " +
               std::to_string(ScanEnd) + ")";
    case ListLoad::Truncated:
        return path + ": the file ends inside the purchase list";
    case ListLoad::DoesNotFit:
        return path + ": the purchase list does not fit (a class list of more than " +
               std::to_string(ListEntries) + " units, or fewer than " +
               std::to_string(CountryCount * ClassCount) + " list ends)";
    case ListLoad::TooLarge:
        return path + ": the file is larger than 64 MB; a game executable is about 1 MB";
    case ListLoad::Loaded:
    case ListLoad::CannotOpen:
    case ListLoad::NotAFile:
    case ListLoad::CannotRead:
        break;
    }
    return fileLoadMessage(result);
}

} // namespace rivure
