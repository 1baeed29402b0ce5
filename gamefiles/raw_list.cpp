#include "gamefiles/raw_list.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

namespace {

bool readListValues(ByteStream& file, std::int32_t offset, RawList& RawPurchaseList) {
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

} // namespace

ListRead readRawList(ByteStream& file, RawList& RawPurchaseList, PurchaseList& list) {
    ListRead read;
    read.offset = FindListOffset(file);
    if (read.offset == 0)
        return read;
    RawList raw;
    if (!readListValues(file, read.offset, raw)) {
        read.outcome = ListLoad::Truncated;
        return read;
    }
    RawPurchaseList = raw;
    read.outcome = UnpackRawList(RawPurchaseList, list) ? ListLoad::Loaded : ListLoad::DoesNotFit;
    return read;
}

bool ReadRawList(ByteStream& file, RawList& RawPurchaseList) {
    auto unpacked = std::make_unique<PurchaseList>();
    const ListLoad outcome = readRawList(file, RawPurchaseList, *unpacked).outcome;
    return outcome == ListLoad::Loaded || outcome == ListLoad::DoesNotFit;
}

bool UnpackRawList(const RawList& RawPurchaseList, PurchaseList& list) {
    PurchaseList scratch;
    std::size_t p = 0;
    for (auto& country : scratch.PurchaseTable) {
        for (ClassList& entries : country) {
            for (int e = 0;; ++e) {
                if (p == RawPurchaseList.size())
                    return false; // the raw list ends before this list's end value
                const std::int32_t value = RawPurchaseList[p++];
                if (value < 0) {
                    if (e < ListEntries)
                        entries[e] = value;
                    break;
                }
                if (e == ListEntries)
                    return false; // a 49th unit: the list does not fit its 48 entries
                entries[e] = value;
                ++scratch.UsedSlots;
            }
        }
    }
    list = scratch;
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

bool PackRawList(const PurchaseList& list, RawList& raw) {
    ClassListsInOrder lists;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k)
            lists[static_cast<std::size_t>(c * ClassCount + k)] = list.ClassListUnits(c, k);
    return packClassLists(lists, raw);
}

bool PutListValues(std::string& bytes, std::int64_t offset, const RawList& raw) {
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

std::string listLoadMessage(ListLoad outcome, const std::string& path, int errorNumber) {
    switch (outcome) {
    case ListLoad::Loaded:
        return {};
    case ListLoad::CannotOpen:
        return "cannot open " + path + ": " + std::strerror(errorNumber);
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
    case ListLoad::NotAFile:
        return "cannot read " + path + ": it is not a regular file";
    case ListLoad::TooLarge:
        return path + ": the file is larger than 64 MB; a game executable is about 1 MB";
    }
    return {};
}

} // namespace rivure
