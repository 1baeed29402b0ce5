/*
 * Checks the search for the "December" marker between 700000 and 800000, the reading of
 * zero-terminated strings, and the decoding of the list behind the marker. The game files are
 * built in memory, with put laying text into zero bytes, and are read through a MemoryStream.
 * Hand-made cases pin down the edges with fixed offsets; seeded random files then compare
 * FindListOffset with a plain byte-by-byte scan.
 */
#include "gamefiles/raw_list.h"

#include "tests/support/byte_by_byte_scan.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace rivure {
namespace {

using Bytes = std::vector<unsigned char>;

// Grows the file with zero bytes where needed. No terminator is added: it comes from the text
// itself or from zeros already in the file.
void put(Bytes& file, std::size_t at, const std::string& text) {
    if (file.size() < at + text.size())
        file.resize(at + text.size(), 0);
    std::memcpy(file.data() + at, text.data(), text.size());
}

std::int32_t scan(const Bytes& file) {
    MemoryStream stream(file);
    return FindListOffset(stream);
}

// An offset of 0 stands for no marker found; what names the case in a failure message.
struct ScanCase {
    const char* what;
    Bytes file;
    std::int32_t offset;
};

std::string nonZeroRun(std::size_t length) {
    return std::string(length, 'x');
}

std::vector<ScanCase> scanCases() {
    std::vector<ScanCase> cases;
    auto add = [&](const char* what, std::size_t size,
                   std::vector<std::pair<std::size_t, std::string>> strings, std::int32_t offset) {
        Bytes file(size, 0);
        for (auto& [at, text] : strings)
            put(file, at, text);
        cases.push_back({what, file, offset});
    };
    // The length of 9 keeps the terminating zero in the string. The list starts 27 bytes behind
    // that zero, so a marker at 700000 gives 700000 + 9 + 27 = 700036.
    const std::string marker("December\0", 9);
    add("marker at the start of the window", 900000, {{700000, marker}}, 700036);
    // The marker's zero must be read before 800000: 799990 + 9 = 799999 still counts, while 799991
    // + 9 = 800000 in the next case does not.
    add("marker as late as it may begin", 900000, {{799990, marker}}, 800026);
    add("marker one byte too late", 900000, {{799991, marker}}, 0);
    // Reading starts at 700000, so only "ecember" is seen.
    add("marker beginning before the window", 900000, {{699999, marker}}, 0);
    add("marker after many zero bytes", 900000, {{750000, marker}}, 750036);
    add("lower-case decoy, then the marker", 900000,
        {{700010, std::string("december\0", 9)}, {700100, marker}}, 700136);
    add("decoys that only contain the marker", 900000,
        {{700010, std::string("DECEMBER\0", 9)},
         {700030, std::string("Decembers\0", 10)},
         {700050, std::string("xDecember\0", 10)},
         {700070, std::string("December \0", 10)},
         {700090, std::string("Decembe\0", 8)}},
        0);
    add("the first of two markers counts", 900000, {{700200, marker}, {700400, marker}}, 700236);
    // The first 128 bytes make a piece of their own, so the next piece starts exactly at the
    // marker. The run with its zero is 128 + 8 + 1 = 137 bytes long.
    add("136-byte run ending in the marker", 900000,
        {{700500, nonZeroRun(128) + "December" + std::string(1, '\0')}}, 700500 + 137 + 27);
    // The piece is full after 8 + 120 = 128 bytes, and its ninth byte is an x where the marker has
    // its zero.
    add("a 128-byte piece with the marker inside is no marker", 900000,
        {{700500, "December" + nonZeroRun(120) + std::string(1, '\0')}}, 0);
    add("file shorter than the window's start", 600000, {{500000, marker}}, 0);
    add("file ending before 800000 without the marker", 750000, {{700100, "abc"}}, 0);
    add("file ending inside the marker", 700005, {{700000, "Decem"}}, 0);
    return cases;
}

TEST(FindListOffset, FindsTheMarkerOnlyWhereTheScanReadsIt) {
    for (const ScanCase& c : scanCases())
        EXPECT_EQ(scan(c.file), c.offset) << c.what;
}

TEST(FindListOffset, AStringThatBeganBeforeTheWindowIsReadFromItsStart) {
    // Bytes before 700000 are not read: the string is taken from 700000 on.
    Bytes file(900000, 0);
    // The ten digits fill 699990 to 699999, which puts the marker's D at 700000; the file's own
    // zeros end the string.
    put(file, 699990, "0123456789December");
    EXPECT_EQ(scan(file), 700036);
    Bytes exact(900000, 0);
    // These five bytes reach up to 699999, so no zero separates them from the marker.
    put(exact, 699995, "abcde");
    put(exact, 700000, std::string("December\0", 9));
    EXPECT_EQ(scan(exact), 700036);
}

TEST(ReadZString, ReadsLongRunsInPiecesOfLimitPlusOne) {
    Bytes file;
    // 2 zeros, 3 bytes of "ab" with its zero, then 130 bytes and a zero. The reads end at 5, at 5
    // + 128 = 133 and at 136, the end of the file.
    put(file, 0, std::string("\0\0ab\0", 5) + nonZeroRun(130) + std::string(1, '\0'));
    std::size_t position = 0;
    std::span<const unsigned char> string;
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    EXPECT_EQ(std::string(string.begin(), string.end()), std::string("ab\0", 3));
    EXPECT_EQ(position, 5u);
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    // A full piece of limit + 1 bytes carries no terminator; the 2 bytes left over and their zero
    // make the next string.
    EXPECT_EQ(string.size(), 128u);
    EXPECT_EQ(position, 5u + 128);
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    EXPECT_EQ(string.size(), 3u);
    EXPECT_EQ(string[2], 0);
    // A result of true means that no further string could be read.
    EXPECT_TRUE(ReadZString(file, position, 127, string));
}

TEST(ReadZString, ReportsTheEndWhenTheBytesEndInsideAString) {
    const Bytes file{0, 0, 'a', 'b'};
    std::size_t position = 0;
    std::span<const unsigned char> string;
    EXPECT_TRUE(ReadZString(file, position, 127, string));
    const Bytes zeros(10, 0);
    position = 0;
    EXPECT_TRUE(ReadZString(zeros, position, 127, string));
    // A whole piece of limit + 1 bytes right at the end is a string.
    const Bytes piece(4, 'x');
    position = 0;
    EXPECT_FALSE(ReadZString(piece, position, 3, string));
    EXPECT_EQ(string.size(), 4u);
}

// The list goes 36 bytes behind the marker's start and is cut off at size, which lets a file end
// inside it. size must leave room for the marker, or put would make the file longer.
Bytes gameWithList(std::size_t marker, const std::vector<std::uint8_t>& listBytes,
                   std::size_t size) {
    Bytes file(size, 0);
    put(file, marker, std::string("December\0", 9));
    for (std::size_t i = 0; i < listBytes.size() && marker + 36 + i < size; ++i)
        file[marker + 36 + i] = listBytes[i];
    return file;
}

TEST(ReadRawList, DecodesLittleEndianSignedValues) {
    // 1238 bytes are 619 values of two bytes each, so the last index is 618.
    std::vector<std::uint8_t> list(1238, 0x11);
    // The low byte comes first: 2C 01 is 0x012C = 300, and 00 80 is 0x8000, which is -32768 as a
    // signed value.
    const std::vector<std::uint8_t> first{0xFF, 0xFF, 0x01, 0x00, 0x2C, 0x01, 0x00, 0x80};
    std::copy(first.begin(), first.end(), list.begin());
    // Zero bytes right behind the marker are part of the 27 skipped.
    const Bytes file = gameWithList(700000, list, 700000 + 1274);
    MemoryStream stream(file);
    RawList raw{};
    ASSERT_TRUE(ReadRawList(stream, raw));
    EXPECT_EQ(raw[0], -1);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(raw[2], 300);
    EXPECT_EQ(raw[3], -32768);
    EXPECT_EQ(raw[618], 0x1111);
}

TEST(ReadRawList, FailsWhenTheFileEndsInsideTheList) {
    const std::vector<std::uint8_t> list(1238, 1);
    // The list needs 36 + 1238 = 1274 bytes from the marker on. The sizes end one byte short of
    // that, in the middle, and right where the list would start.
    for (std::size_t size : {700000u + 1273u, 700000u + 1000u, 700000u + 36u}) {
        const Bytes file = gameWithList(700000, list, size);
        MemoryStream stream(file);
        RawList raw{};
        EXPECT_FALSE(ReadRawList(stream, raw)) << size;
    }
}

TEST(ReadRawList, LeavesTheRawListAloneWithoutAMarker) {
    const Bytes file(900000, 'a');
    MemoryStream stream(file);
    RawList raw;
    raw.fill(7);
    EXPECT_FALSE(ReadRawList(stream, raw));
    EXPECT_EQ(raw[0], 7);
    EXPECT_EQ(raw[618], 7);
}

// Strings, zero runs, long runs cut into pieces, near misses and markers, some
// of them on the edges of the pieces and of the window; some files end early.
std::vector<unsigned char> scanWindowFile(std::uint32_t seed) {
    demo::Random random(seed);
    // The filler stops short of ScanStart, so that strings can lie across the window's first byte.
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
            // At a piece's start or a byte either side; at -1, which wraps, none.
            const std::size_t at = static_cast<std::uint32_t>((StringLimit + 1) * random.below(3) +
                                                              random.below(3) - 1);
            // Also leaves out a marker that has no room: a run of 120 bytes cannot take one at
            // 127.
            if (at + marker.size() <= run.size())
                run.replace(at, marker.size(), marker);
            bytes += run;
            bytes += '\0';
            break;
        }
        case 2:
            // Only the seven letters followed by the marker's own last letter spell it exactly.
            // The whole marker gets one letter more, as in "Decemberz", and so is a near miss.
            bytes += random.below(6) == 0 ? marker : marker.substr(0, 7);
            bytes += random.below(4) == 0 ? marker.substr(7) : "z";
            bytes += '\0';
            break;
        default: {
            const std::size_t length = 1 + random.below(40);
            // sizeof counts the terminator too; leaving it out keeps zeros from cutting the string
            // short.
            for (std::size_t i = 0; i < length; ++i)
                bytes += letters[random.below(sizeof letters - 1)];
            bytes += '\0';
        }
        }
        // Sometimes a marker right at the window's last places.
        if (static_cast<std::int64_t>(bytes.size()) > ScanEnd - 2000 && random.below(20) == 0) {
            // Cuts or pads the file so that the marker starts between ScanEnd - 11 and ScanEnd -
            // 4. It counts only up to ScanEnd - 10, so both sides of the limit occur.
            bytes.resize(static_cast<std::size_t>(ScanEnd - 12 + random.below(8)), 'q');
            bytes += '\0';
            bytes += marker;
            bytes += '\0';
        }
    }
    // The file is at least stop bytes long here, so this always shortens it, at times to before
    // the window.
    if (random.below(3) == 0)
        bytes.resize(
            static_cast<std::size_t>(ScanStart - 10 + random.below(ScanEnd - ScanStart + 20)));
    return {bytes.begin(), bytes.end()};
}

TEST(FindListOffset, FindsWhatAByteByByteScanFinds) {
    int found = 0;
    // Fixed seeds make each run the same, and the seed in the message is enough to build a failing
    // file again.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::vector<unsigned char> file = scanWindowFile(seed);
        MemoryStream stream(file);
        const std::int32_t expected = test::scanByteByByte([&](std::int64_t offset) {
            return offset < static_cast<std::int64_t>(file.size())
                       ? file[static_cast<std::size_t>(offset)]
                       : -1;
        });
        ASSERT_EQ(FindListOffset(stream), expected) << "seed " << seed;
        found += expected != 0;
    }
    // Both outcomes occur often enough to mean something.
    EXPECT_GT(found, 40);
    EXPECT_LT(found, 360);
}

} // namespace
} // namespace rivure
