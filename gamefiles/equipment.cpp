/*
 * Loads an equipment file into a fixed-size byte image and answers unit lookups straight from
 * those bytes. Nothing is parsed in advance: each lookup turns a unit number into a record
 * position and reads there. Loading runs from path to stream to a fresh catalogue, and the
 * caller's catalogue changes only after the whole file has been read.
 */
#include "gamefiles/equipment.h"

#include "model/countries.h"
#include "platform/byte_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace rivure {

namespace {

// Widened before multiplying, so a very large unit number cannot overflow; UnitName relies on this
// when it compares the result with the image size.
constexpr std::int64_t recordStart(std::int32_t unit) {
    return RecordsStart + static_cast<std::int64_t>(RecordSize) * unit;
}

} // namespace

// The view points into the image, so it must not outlive the catalogue. A name is not cut at its
// record's end: without a NUL it runs on through the following records, at most to the end of the
// image.
std::string_view EquipmentCatalogue::UnitName(std::int32_t unit) const {
    if (unit < 1 || recordStart(unit) >= EquipmentImageSize)
        return {};
    const auto* start = reinterpret_cast<const char*>(EquipmentImage.data() + recordStart(unit));
    const std::size_t room = static_cast<std::size_t>(EquipmentImageSize - recordStart(unit));
    const void* nul = std::memchr(start, 0, room);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : room};
}

// Counts up to the first record whose first byte is zero, so an empty name hides every record
// behind it.
std::int32_t EquipmentCatalogue::lastUnit() const {
    std::int32_t n = 0;
    while (n < LastRecord && EquipmentImage[recordStart(n + 1)] != 0)
        ++n;
    return n;
}

std::uint8_t EquipmentCatalogue::classCodeOf(std::int32_t unit) const {
    return unit >= 1 && unit <= LastRecord ? EquipmentImage[recordStart(unit) + ClassCodeOffset]
                                           : 0;
}

// Fills AvailUnit in ascending unit order and stops when it is full. Entries from the returned
// count on keep their old values.
int EquipmentCatalogue::unitsOfClass(int classIndex,
                                     std::array<std::int32_t, AvailUnitEntries>& AvailUnit) const {
    if (!validClass(classIndex))
        return 0;
    const std::uint8_t code = ClassCode(classIndex);
    const std::int32_t last = lastUnit();
    int rows = 0;
    for (std::int32_t n = 1; n <= last && rows < AvailUnitEntries; ++n)
        if (classCodeOf(n) == code)
            AvailUnit[rows++] = n;
    return rows;
}

std::string availableRowText(const EquipmentCatalogue& catalogue, std::int32_t unit) {
    const std::string_view name = catalogue.UnitName(unit);
    char number[16];
    const char* numberEnd = std::to_chars(number, number + sizeof number, unit).ptr;
    // The 3 is for " (" and ")". Filling with ')' puts the last character in place already: a
    // 5-byte name and unit 45 give 5 + 3 + 2 = 10 bytes.
    std::string text(name.size() + 3 + static_cast<std::size_t>(numberEnd - number), ')');
    char* at = std::copy(name.begin(), name.end(), text.data());
    *at++ = ' ';
    *at++ = '(';
    std::copy(static_cast<const char*>(number), numberEnd, at);
    return text;
}

namespace {

// Copies the stream into image, whose bytes are all zero.
EquipmentLoadResult readInto(ByteStream& file, EquipmentCatalogue::Image& image) {
    const std::optional<std::int64_t> length = file.length();
    if (!length)
        return {EquipmentLoad::CannotRead, file.readError(), {}, 0};
    if (*length > EquipmentImageSize)
        return {EquipmentLoad::TooLarge, 0, {}, *length};
    file.seek(0);
    const auto size = static_cast<std::size_t>(*length);
    // Each read asks for one byte more than the length holds: a read that
    // gives just the rest has met the end, one that gives more tells that the
    // file grew. A file of the image's whole size has its byte more read
    // apart.
    const std::size_t room = std::min(size + 1, image.size());
    std::size_t copied = 0;
    for (;;) {
        // Short reads are joined here. A length of 100 makes room 101, so a grown file leaves
        // copied at 101 and fails the size test below.
        const std::size_t count = file.readSome(std::span(image.data() + copied, room - copied));
        copied += count;
        if (count == 0 || copied >= size)
            break;
    }
    unsigned char beyond = 0;
    // The error is tested last so that it also covers the extra one-byte read.
    if (copied != size || (room == size && file.read(std::span(&beyond, 1)) != 0) ||
        file.readError() != 0)
        return {EquipmentLoad::CannotRead, file.readError(), {}, *length};
    return {EquipmentLoad::Loaded, 0, {}, *length};
}

// One body for both catalogue forms; the argument's type selects the readEquipment overload.
template <typename Catalogue>
EquipmentLoadResult loadFile(const std::string& path, Catalogue& catalogue) {
    int error = 0;
    const std::unique_ptr<FileStream> file =
        FileStream::open(path, error, FileStream::Kind::RegularFile);
    if (!file)
        return {error == NotARegularFile ? EquipmentLoad::NotAFile : EquipmentLoad::CannotOpen,
                error, path, 0};
    EquipmentLoadResult result = readEquipment(*file, catalogue);
    result.path = path;
    return result;
}

} // namespace

EquipmentLoadResult readEquipment(ByteStream& file,
                                  std::unique_ptr<EquipmentCatalogue>& catalogue) {
    // A fresh image starts as zeros, so a short file leaves no bytes of an earlier one behind it.
    auto read = std::make_unique<EquipmentCatalogue>();
    const EquipmentLoadResult result = readInto(file, read->EquipmentImage);
    if (result.outcome == EquipmentLoad::Loaded)
        catalogue = std::move(read);
    return result;
}

EquipmentLoadResult readEquipment(ByteStream& file, EquipmentCatalogue& catalogue) {
    std::unique_ptr<EquipmentCatalogue> read;
    const EquipmentLoadResult result = readEquipment(file, read);
    // The pointer is set only when the outcome is Loaded; otherwise the caller's image stays as it
    // was.
    if (read)
        catalogue.EquipmentImage = read->EquipmentImage;
    return result;
}

EquipmentLoadResult loadEquipmentFile(const std::string& path, EquipmentCatalogue& catalogue) {
    return loadFile(path, catalogue);
}

EquipmentLoadResult loadEquipmentFile(const std::string& path,
                                      std::unique_ptr<EquipmentCatalogue>& catalogue) {
    return loadFile(path, catalogue);
}

std::string equipmentLoadMessage(const EquipmentLoadResult& result) {
    if (result.outcome == EquipmentLoad::TooLarge)
        return result.path + " is " + std::to_string(result.size) +
               " bytes; an equipment file holds at most " + std::to_string(EquipmentImageSize);
    return fileLoadMessage(result);
}

} // namespace rivure
