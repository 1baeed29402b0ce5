/*
 * Checks how the purchase list is found in a game executable, read from it, unpacked into lists
 * and packed again. FindListOffset searches a window of the file for the string December with its
 * zero byte and returns the offset 36 bytes past its start, or 0; ReadRawList decodes 619
 * little-endian 16-bit values from there. UnpackRawList splits these into 168 lists at the
 * negative end values, and packRawList does the reverse. The files are built in memory, the edge
 * cases by hand and 400 more from seeds, whose results are compared with those of a byte-by-byte
 * scan.
 */
#include "gamefiles/raw_list.h"
#include "platform/byte_stream.h"

#include "model/purchase_table.h"
#include "tests/support/byte_by_byte_scan.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace rivure {
namespace {

using test::expectSameLists;
using test::smallList;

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
    // The list starts 36 bytes after the marker does: 9 for the marker with its zero and 27 that
    // are skipped, so 700000 gives 700036.
    add("marker at the start of the window", 900000, {{700000, marker}}, 700036);
    // The position behind the marker must stay below 800000: 799990 + 9 is 799999 and counts,
    // 799991 + 9 is 800000 and does not.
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
    // A run without zeros is read in pieces of 128 bytes. The first piece here is all x, the
    // second is the marker, at 700628, and 700628 + 36 is the same 700664 as the sum written here.
    add("136-byte run ending in the marker", 900000,
        {{700500, nonZeroRun(128) + "December" + std::string(1, '\0')}}, 700500 + 137 + 27);
    // The piece starts with December but goes on to 128 bytes; a string must equal the marker as a
    // whole.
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

TEST(ReadGameList, FindsInBytesInMemoryWhatItFindsInTheFile) {
    std::vector<ScanCase> cases = scanCases();
    cases.push_back({"empty file", {}, 0});
    cases.push_back({"file ending at the window's start", Bytes(700000, 0), 0});
    for (const ScanCase& c : cases) {
        MemoryStream stream(c.file);
        RawList fromFile{};
        RawList fromMemory{};
        PurchaseList listFromFile;
        PurchaseList listFromMemory;
        std::int32_t offsetFromFile = 0;
        std::int32_t offsetFromMemory = 0;
        const ListLoadResult read = readGameList(stream, fromFile, listFromFile, offsetFromFile);
        const ListLoadResult held = readGameList(std::span<const unsigned char>(c.file), fromMemory,
                                                 listFromMemory, offsetFromMemory);
        EXPECT_EQ(held.outcome, read.outcome) << c.what;
        EXPECT_EQ(offsetFromMemory, offsetFromFile) << c.what;
        EXPECT_EQ(offsetFromMemory, c.offset) << c.what;
        // Where a marker is found, the bytes behind it hold no end value and so no valid list; the
        // two outcomes then only have to agree.
        if (c.offset == 0) {
            EXPECT_EQ(held.outcome, ListLoad::MarkerNotFound) << c.what;
        }
    }
}

TEST(FindListOffset, AStringThatBeganBeforeTheWindowIsReadFromItsStart) {
    // Bytes before 700000 are not read: the string is taken from 700000 on.
    Bytes file(900000, 0);
    // The digits fill 699990 to 699999 and December starts exactly at 700000. Inside the window a
    // string with letters before the marker is refused, as xDecember is above.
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
    std::size_t position = 0;
    std::span<const unsigned char> string;
    // The result is true at the end of the bytes and false when a string was read. Leading zeros
    // are skipped: ab with its zero ends at 5; the 130 x give a piece of 127 + 1 = 128 and a last
    // one of two x and the zero.
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    EXPECT_EQ(std::string(string.begin(), string.end()), std::string("ab\0", 3));
    EXPECT_EQ(position, 5u);
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    EXPECT_EQ(string.size(), 128u);
    EXPECT_EQ(position, 5u + 128);
    ASSERT_FALSE(ReadZString(file, position, 127, string));
    EXPECT_EQ(string.size(), 3u);
    EXPECT_EQ(string[2], 0);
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

Bytes gameWithList(std::size_t marker, const std::vector<std::uint8_t>& listBytes,
                   std::size_t size) {
    Bytes file(size, 0);
    put(file, marker, std::string("December\0", 9));
    // The last condition cuts the list off at size, which gives the files that end inside it.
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
    // Low byte first: 2C 01 is 0x012C = 300, and 00 80 is 0x8000, which as a signed value is
    // -32768.
    EXPECT_EQ(raw[2], 300);
    EXPECT_EQ(raw[3], -32768);
    EXPECT_EQ(raw[618], 0x1111);
}

TEST(ReadRawList, FailsWhenTheFileEndsInsideTheList) {
    const std::vector<std::uint8_t> list(1238, 1);
    // A whole file needs 36 + 1238 = 1274 bytes from the marker's start on. The three sizes lack
    // one byte, lack a larger part, and hold none of the list.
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
            // At a piece's start or a byte either side; at -1, before the run, none.
            const auto at = static_cast<std::int64_t>((StringLimit + 1) * random.below(3)) +
                            static_cast<std::int64_t>(random.below(3)) - 1;
            // The run may be shorter than the chosen place; a replace reaching past its end would
            // lengthen it or throw.
            if (at >= 0 && static_cast<std::size_t>(at) + marker.size() <= run.size())
                run.replace(static_cast<std::size_t>(at), marker.size(), marker);
            bytes += run;
            bytes += '\0';
            break;
        }
        case 2:
            // The string is built of two parts. With December as the marker, only its first seven
            // letters followed by the eighth give it back. The whole word gets one more letter,
            // such as Decemberz, and seven letters with z give Decembez: near misses both.
            bytes += random.below(6) == 0 ? marker : marker.substr(0, 7);
            bytes += random.below(4) == 0 ? marker.substr(7) : "z";
            bytes += '\0';
            break;
        default: {
            const std::size_t length = 1 + random.below(40);
            // sizeof counts the literal's closing zero; the - 1 keeps it from being drawn and
            // cutting the string.
            for (std::size_t i = 0; i < length; ++i)
                bytes += letters[random.below(sizeof letters - 1)];
            bytes += '\0';
        }
        }
        // Sometimes a marker right at the window's last places.
        if (static_cast<std::int64_t>(bytes.size()) > ScanEnd - 2000 && random.below(20) == 0) {
            // The marker begins between ScanEnd - 11 and ScanEnd - 4, and ScanEnd - 10 is the last
            // place that counts, so the draws fall on both sides. resize also cuts back a file
            // that has already grown further.
            bytes.resize(static_cast<std::size_t>(ScanEnd - 12 + random.below(8)), 'q');
            bytes += '\0';
            bytes += marker;
            bytes += '\0';
        }
    }
    // The new size lies between just before the window's start and just past its end, so a file
    // can end before the window, inside a string or inside the list.
    if (random.below(3) == 0)
        bytes.resize(
            static_cast<std::size_t>(ScanStart - 10 + random.below(ScanEnd - ScanStart + 20)));
    return {bytes.begin(), bytes.end()};
}

TEST(FindListOffset, FindsWhatAByteByByteScanFinds) {
    int found = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::vector<unsigned char> file = scanWindowFile(seed);
        MemoryStream stream(file);
        // Past the end the callback gives -1, which no byte can be; the conditional has type int,
        // so it is not narrowed to 255.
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

using test::entries;
using test::units;

// A raw list of the given values, the rest of the 168 lists empty.
RawList rawStartingWith(std::vector<std::int16_t> first) {
    RawList raw;
    raw.fill(-1);
    std::copy(first.begin(), first.end(), raw.begin());
    return raw;
}

TEST(UnpackRawList, FillsListsInOrderAndCountsUnits) {
    PurchaseList list;
    // 5 and 7 make list 0, the lone -1 an empty list 1, and 3 makes list 2; the end values do not
    // count, so 3 slots are used.
    ASSERT_TRUE(UnpackRawList(rawStartingWith({5, 7, -1, -1, 3, -1}), list));
    EXPECT_EQ(entries(list, 0, 0, 3), (std::vector<std::int32_t>{5, 7, -1}));
    EXPECT_EQ(list.PurchaseTable[0][1][0], -1);
    EXPECT_EQ(units(list, 0, 2), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(list.UsedSlots, 3);
}

TEST(UnpackRawList, ZeroIsCountedButEndsTheListAsRead) {
    PurchaseList list;
    // Only negative values end a list in the raw form, so 7 still belongs to the first list and
    // takes a slot. Reading the units of the unpacked list stops at the 0 and gives just 5.
    ASSERT_TRUE(UnpackRawList(rawStartingWith({5, 0, 7, -1}), list));
    EXPECT_EQ(entries(list, 0, 0, 4), (std::vector<std::int32_t>{5, 0, 7, -1}));
    EXPECT_EQ(units(list, 0, 0), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(list.UsedSlots, 3);
}

TEST(UnpackRawList, KeepsAnEndValueOtherThanMinusOne) {
    PurchaseList list;
    ASSERT_TRUE(UnpackRawList(rawStartingWith({5, -300, 6, -32768}), list));
    EXPECT_EQ(list.PurchaseTable[0][0][1], -300);
    EXPECT_EQ(units(list, 0, 1), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(list.PurchaseTable[0][1][1], -32768);
}

TEST(UnpackRawList, StoresAListOf48UnitsWithoutItsEnd) {
    std::vector<std::int16_t> first(48, 11);
    // The unpacked list has 48 entries and no room for this -1, which must still be consumed, or
    // 12 would land in list 2 instead of list 1.
    first.push_back(-1);
    first.push_back(12);
    PurchaseList list;
    ASSERT_TRUE(UnpackRawList(rawStartingWith(first), list));
    EXPECT_EQ(units(list, 0, 0).size(), 48u);
    EXPECT_EQ(units(list, 0, 1), (std::vector<std::int32_t>{12}));
    EXPECT_EQ(list.UsedSlots, 49);
}

TEST(UnpackRawList, ReplacesEveryEntryOfAListThatHeldOthers) {
    PurchaseList list;
    list.PurchaseTable[0][0].fill(9);
    // The last entry of the last list, of 14 countries by 12 classes: it shows that clearing
    // reaches the table's end.
    list.PurchaseTable[13][11][47] = 9;
    list.UsedSlots = 49;
    ASSERT_TRUE(UnpackRawList(rawStartingWith({5, -1}), list));
    EXPECT_EQ(units(list, 0, 0), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(list.PurchaseTable[0][0][1], -1);
    EXPECT_EQ(list.PurchaseTable[0][0][2], 0);
    EXPECT_EQ(list.PurchaseTable[0][0][47], 0);
    EXPECT_EQ(list.PurchaseTable[13][11][47], 0);
    EXPECT_EQ(list.UsedSlots, 1);
}

TEST(UnpackRawList, RefusesRawListsThatDoNotFit) {
    std::vector<std::int16_t> tooLong(49, 11);
    RawList noEnds;
    noEnds.fill(1);
    RawList fewEnds;
    fewEnds.fill(-1);
    for (int i = 0; i < 460; ++i)
        fewEnds[i] = 3; // 159 end values remain
    for (const RawList& raw : {rawStartingWith(tooLong), noEnds, fewEnds}) {
        PurchaseList list;
        list.PurchaseTable[1][1][1] = 42;
        list.UsedSlots = 5;
        EXPECT_FALSE(UnpackRawList(raw, list));
        EXPECT_EQ(list.PurchaseTable[1][1][1], 42);
        EXPECT_EQ(list.UsedSlots, 5);
    }
}

TEST(UnpackRawList, AFullListUsesAllSlots) {
    RawList raw;
    raw.fill(-1);
    // 451 units over the first lists, 40 per list, then the 168 ends.
    std::size_t p = 0;
    int units = 0;
    for (int list = 0; list < 168; ++list) {
        // Eleven lists get 40 units and the twelfth the remaining 11; 451 units and 168 ends are
        // 619 values, so no room is left, and a unit is refused even for the empty last list.
        for (int n = 0; n < 40 && units < 451; ++n, ++units)
            raw[p++] = static_cast<std::int16_t>(1 + units);
        raw[p++] = -1;
    }
    ASSERT_EQ(p, raw.size());
    PurchaseList list;
    ASSERT_TRUE(UnpackRawList(raw, list));
    EXPECT_EQ(list.UsedSlots, 451);
    EXPECT_EQ(list.FreeSlots(), 0);
    EXPECT_FALSE(list.CanAdd());
    EXPECT_FALSE(list.AddUnit(13, 11, 5));
}

TEST(PackRawList, PacksEachListWithItsEndValueAndFillsTheRestWithMinusOne) {
    const auto list = smallList();
    RawList raw{};
    ASSERT_TRUE(packRawList(*list, raw));
    const std::vector<std::int16_t> start{7, 45, -1, -1, 230, -1};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), raw.begin()));
    // 9 empty lists of Norway, then United Kingdom's infantry.
    EXPECT_EQ(raw[6 + 9], 7);
    // Greece's transport list is the last: 301 and its end value.
    const int used = 5 + CountryCount * ClassCount;
    // Five units and 168 end values use 173 places: 301 stands at 171, its end value at 172, and
    // the filling follows.
    EXPECT_EQ(raw[used - 2], 301);
    EXPECT_TRUE(
        std::all_of(raw.begin() + used - 1, raw.end(), [](std::int16_t v) { return v == -1; }));

    auto back = std::make_unique<PurchaseList>();
    ASSERT_TRUE(UnpackRawList(raw, *back));
    expectSameLists(*back, *list, "unpacked again");
}

TEST(PackRawList, AListOf48UnitsGetsItsEndValueToo) {
    auto full = std::make_unique<PurchaseList>();
    for (int n = 1; n <= ListEntries; ++n)
        full->AddUnit(0, 0, n);
    RawList raw{};
    // The table holds no end value for a full list, so packing must supply it, or the next list's
    // values would run on in this one.
    ASSERT_TRUE(packRawList(*full, raw));
    EXPECT_EQ(raw[47], 48);
    EXPECT_EQ(raw[48], -1);
    auto back = std::make_unique<PurchaseList>();
    ASSERT_TRUE(UnpackRawList(raw, *back));
    EXPECT_EQ(back->ClassListUnits(0, 0).size(), 48u);
}

TEST(PackRawList, RefusesNumbersAbove16Bits) {
    auto list = std::make_unique<PurchaseList>();
    // One above the largest signed 16-bit value: cut down to 16 bits it would be -32768 and read
    // as an end value.
    list->AddUnit(0, 0, 32768);
    RawList raw;
    raw.fill(5);
    EXPECT_FALSE(packRawList(*list, raw));
    EXPECT_EQ(raw[0], 5);
}

TEST(PutListValues, WritesLittleEndianOnlyInsideTheBytes) {
    RawList raw;
    raw.fill(-1);
    raw[0] = 300;
    raw[1] = 1;
    std::string bytes(2 * RawListLength + 4, 'x');
    ASSERT_TRUE(putListValues(bytes, 2, raw));
    EXPECT_EQ(bytes.substr(0, 8), std::string("xx\x2C\x01\x01\x00\xFF\xFF", 8));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "xx");
    const std::string before = bytes;
    // The 1238 bytes fit in these 1242 at offsets 0 to 4; from 5 they would end at 1243, and
    // nothing is written.
    EXPECT_FALSE(putListValues(bytes, 5, raw));
    EXPECT_FALSE(putListValues(bytes, -1, raw));
    EXPECT_EQ(bytes, before);
}

} // namespace
} // namespace rivure
