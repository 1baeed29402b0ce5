// The equipment catalogue on arbitrary equipment files of 0 to 25001 bytes:
// the load, UnitName for every unit number that matters, and the available
// rows of every class.

#include "fuzz/fuzz_check.h"
#include "gamefiles/equipment.h"
#include "model/countries.h"
#include "platform/byte_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

using rivure::EquipmentImageSize;
using Image = rivure::EquipmentCatalogue::Image;

// UnitName read plainly: the bytes from 2 + 50 n up to the first NUL or the
// image's end; nothing for a number below 1 or a record past the image.
// nameEnd[i] is the index of the first NUL at or after i, or the image size.
using NameEnds = std::array<std::int32_t, EquipmentImageSize + 1>;

void findNameEnds(const Image& image, NameEnds& nameEnd) {
    nameEnd[EquipmentImageSize] = EquipmentImageSize;
    for (std::int32_t i = EquipmentImageSize - 1; i >= 0; --i)
        nameEnd[i] = image[i] == 0 ? i : nameEnd[i + 1];
}

void checkName(const rivure::EquipmentCatalogue& catalogue, const NameEnds& nameEnd,
               std::int32_t unit) {
    const std::string_view name = catalogue.UnitName(unit);
    const std::int64_t start = 2 + 50 * static_cast<std::int64_t>(unit);
    if (unit < 1 || start >= EquipmentImageSize) {
        FUZZ_CHECK(name.empty());
        return;
    }
    const auto* image = reinterpret_cast<const char*>(catalogue.EquipmentImage.data());
    FUZZ_CHECK(name.size() == static_cast<std::size_t>(nameEnd[start] - start));
    FUZZ_CHECK(name.empty() || name.data() == image + start);
}

void checkClass(const rivure::EquipmentCatalogue& catalogue, int classIndex) {
    constexpr std::int32_t untouched = -12345;
    std::array<std::int32_t, rivure::AvailUnitEntries> AvailUnit;
    AvailUnit.fill(untouched);
    const int rows = catalogue.unitsOfClass(classIndex, AvailUnit);
    FUZZ_CHECK(rows >= 0 && rows <= rivure::AvailUnitEntries);

    // The walk: records from 1 to the first whose first byte is 0, at most 499.
    std::array<std::int32_t, rivure::AvailUnitEntries> expected{};
    int expectedRows = 0;
    if (rivure::validClass(classIndex)) {
        const Image& image = catalogue.EquipmentImage;
        for (std::int32_t n = 1; n <= rivure::LastRecord && image[2 + 50 * n] != 0 &&
                                 expectedRows < rivure::AvailUnitEntries;
             ++n)
            if (image[2 + 50 * n + 20] == rivure::ClassCode(classIndex))
                expected[expectedRows++] = n;
    }
    FUZZ_CHECK(rows == expectedRows);
    FUZZ_CHECK(std::equal(AvailUnit.begin(), AvailUnit.begin() + rows, expected.begin()));
    FUZZ_CHECK(std::all_of(AvailUnit.begin() + rows, AvailUnit.end(),
                           [](std::int32_t v) { return v == untouched; }));
    for (int r = 0; r < rows; ++r) {
        const std::string text = rivure::availableRowText(catalogue, AvailUnit[r]);
        FUZZ_CHECK(text == std::string(catalogue.UnitName(AvailUnit[r])) + " (" +
                               std::to_string(AvailUnit[r]) + ")");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    // What a refused load must leave as it was.
    for (std::size_t i = 0; i < catalogue->EquipmentImage.size(); ++i)
        catalogue->EquipmentImage[i] = static_cast<unsigned char>(i * 7 + 1);
    const auto before = std::make_unique<Image>(catalogue->EquipmentImage);

    rivure::MemoryStream file(std::span(data, size));
    const rivure::EquipmentLoadResult result = rivure::readEquipment(file, *catalogue);
    FUZZ_CHECK(result.size == static_cast<std::int64_t>(size));
    if (size > EquipmentImageSize) {
        FUZZ_CHECK(result.outcome == rivure::EquipmentLoad::TooLarge);
        FUZZ_CHECK(catalogue->EquipmentImage == *before);
        return 0;
    }
    FUZZ_CHECK(result.outcome == rivure::EquipmentLoad::Loaded);
    const Image& image = catalogue->EquipmentImage;
    FUZZ_CHECK(size == 0 || std::memcmp(image.data(), data, size) == 0);
    FUZZ_CHECK(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(size), image.end(),
                           [](unsigned char b) { return b == 0; }));

    auto nameEnd = std::make_unique<NameEnds>();
    findNameEnds(image, *nameEnd);
    for (std::int32_t unit = -2; unit <= 502; ++unit)
        checkName(*catalogue, *nameEnd, unit);
    for (const std::int32_t unit : {1000, 32767, 32768, 65535, INT_MAX, INT_MIN})
        checkName(*catalogue, *nameEnd, unit);
    for (int classIndex = -1; classIndex <= rivure::ClassCount; ++classIndex)
        checkClass(*catalogue, classIndex);
    return 0;
}
