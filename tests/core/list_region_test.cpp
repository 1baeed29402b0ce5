#include "gamefiles/raw_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rivure {
namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& file, std::size_t at, const std::string& text) {
    if (file.size() < at + text.size())
        file.resize(at + text.size(), 0);
    std::memcpy(file.data() + at, text.data(), text.size());
}

std::int32_t scan(const Bytes& file) {
    MemoryStream stream(file);
    return FindListOffset(stream);
}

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
    const std::string marker("December\0", 9);
    add("marker at the start of the window", 900000, {{700000, marker}}, 700036);
    add("marker as late as it may begin", 900000, {{799990, marker}}, 800026);
    add("marker one byte too late", 900000, {{799991, marker}}, 0);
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
    add("136-byte run ending in the marker", 900000,
        {{700500, nonZeroRun(128) + "December" + std::string(1, '\0')}}, 700500 + 137 + 27);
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
    put(file, 699990, "0123456789December");
    EXPECT_EQ(scan(file), 700036);
    Bytes exact(900000, 0);
    put(exact, 699995, "abcde");
    put(exact, 700000, std::string("December\0", 9));
    EXPECT_EQ(scan(exact), 700036);
}

TEST(ReadZString, ReadsLongRunsInPiecesOfLimitPlusOne) {
    Bytes file;
    put(file, 0, std::string("\0\0ab\0", 5) + nonZeroRun(130) + std::string(1, '\0'));
    MemoryStream stream(file);
    unsigned char buffer[128];
    ASSERT_FALSE(ReadZString(buffer, 127, stream));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), std::string("ab\0", 3));
    EXPECT_EQ(stream.tell(), 5);
    ASSERT_FALSE(ReadZString(buffer, 127, stream));
    EXPECT_EQ(stream.tell(), 5 + 128);
    ASSERT_FALSE(ReadZString(buffer, 127, stream));
    EXPECT_EQ(buffer[2], 0);
    EXPECT_TRUE(ReadZString(buffer, 127, stream));
}

Bytes gameWithList(std::size_t marker, const std::vector<std::uint8_t>& listBytes,
                   std::size_t size) {
    Bytes file(size, 0);
    put(file, marker, std::string("December\0", 9));
    for (std::size_t i = 0; i < listBytes.size() && marker + 36 + i < size; ++i)
        file[marker + 36 + i] = listBytes[i];
    return file;
}

TEST(ReadRawList, DecodesLittleEndianSignedValues) {
    std::vector<std::uint8_t> list(1238, 0x11);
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

} // namespace
} // namespace rivure
