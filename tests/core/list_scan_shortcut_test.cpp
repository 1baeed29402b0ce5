// The scan passes over whole strings at once; it must find exactly what a
// scan that reads every string byte by byte finds.

#include "gamefiles/raw_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rivure {
namespace {

// The scan string by string, each byte taken on its own.
std::int32_t scanByteByByte(ByteStream& file) {
    unsigned char buffer[StringLimit + 1]{};
    file.seek(ScanStart);
    for (;;) {
        int byte = file.get();
        while (byte == 0)
            byte = file.get();
        if (byte < 0)
            return 0;
        buffer[0] = static_cast<unsigned char>(byte);
        bool ended = false;
        for (int stored = 0; stored < StringLimit && buffer[stored] != 0; ++stored) {
            byte = file.get();
            if (byte < 0) {
                ended = true;
                break;
            }
            buffer[stored + 1] = static_cast<unsigned char>(byte);
        }
        if (ended)
            return 0;
        const bool isMarker = std::memcmp(buffer, ListMarker, sizeof ListMarker) == 0;
        const std::int64_t q = file.tell();
        if (q >= ScanEnd)
            return 0;
        if (isMarker)
            return static_cast<std::int32_t>(q + MarkerGap);
    }
}

class Random {
  public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t below(std::uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % bound;
    }

  private:
    std::uint32_t state_;
};

// Strings, zero runs, long runs cut into pieces, near misses and markers, some
// of them on the edges of the pieces and of the window; some files end early.
std::vector<unsigned char> scanWindowFile(std::uint32_t seed) {
    Random random(seed);
    std::string bytes(ScanStart - 300 + random.below(300), 'p');
    static constexpr char letters[] = "Decmbrx Dz";
    // Markers only from somewhere in the window on, in half of the files;
    // before that near misses in their places.
    const std::int64_t markersFrom =
        random.below(2) ? ScanStart + random.below(ScanEnd - ScanStart + 100) : ScanEnd * 2;
    const std::int64_t stop = ScanEnd + 200;
    while (static_cast<std::int64_t>(bytes.size()) < stop) {
        const std::string marker =
            static_cast<std::int64_t>(bytes.size()) >= markersFrom ? "December" : "Decembex";
        switch (random.below(8)) {
        case 0:
            bytes.append(1 + random.below(4), '\0');
            break;
        case 1: { // a long run, with the marker inside it near a piece's start
            std::string run(100 + random.below(400), 'y');
            const std::size_t at = (StringLimit + 1) * random.below(3) + random.below(3) - 1;
            if (at + marker.size() <= run.size())
                run.replace(at, marker.size(), marker);
            bytes += run;
            bytes += '\0';
            break;
        }
        case 2:
            bytes += random.below(6) == 0 ? marker : marker.substr(0, 7);
            bytes += random.below(4) == 0 ? marker.substr(7) : "z";
            bytes += '\0';
            break;
        default: {
            const std::size_t length = 1 + random.below(40);
            for (std::size_t i = 0; i < length; ++i)
                bytes += letters[random.below(sizeof letters - 1)];
            bytes += '\0';
        }
        }
        // Sometimes a marker right at the window's last places.
        if (static_cast<std::int64_t>(bytes.size()) > ScanEnd - 2000 && random.below(20) == 0) {
            bytes.resize(static_cast<std::size_t>(ScanEnd - 12 + random.below(8)), 'q');
            bytes += '\0';
            bytes += marker;
            bytes += '\0';
        }
    }
    if (random.below(3) == 0)
        bytes.resize(
            static_cast<std::size_t>(ScanStart - 10 + random.below(ScanEnd - ScanStart + 20)));
    return {bytes.begin(), bytes.end()};
}

TEST(FindListOffset, FindsWhatAByteByByteScanFinds) {
    int found = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::vector<unsigned char> file = scanWindowFile(seed);
        MemoryStream reference(file);
        MemoryStream stream(file);
        const std::int32_t expected = scanByteByByte(reference);
        ASSERT_EQ(FindListOffset(stream), expected) << "seed " << seed;
        found += expected != 0;
    }
    // Both outcomes occur often enough to mean something.
    EXPECT_GT(found, 40);
    EXPECT_LT(found, 360);
}

} // namespace
} // namespace rivure
