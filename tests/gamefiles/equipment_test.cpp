/*
 * Tests how the equipment file becomes a catalogue and what is then read from it. The first half
 * builds images in memory and asks for class lists, names and row texts; the second half loads
 * files and made-up streams to see which are accepted. Two stream classes stand in for sources
 * that fail, change size or give few bytes at a time. Throughout, a load either replaces the whole
 * image or leaves the catalogue as it was.
 */
#include "gamefiles/equipment.h"
#include "platform/byte_stream.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace rivure {
namespace {

// Goes through readEquipment, so the images below pass the same size checks as a file. It uses
// EXPECT because gtest's ASSERT can't be used in a function that returns a value.
EquipmentCatalogue catalogueOf(const std::string& bytes) {
    EquipmentCatalogue catalogue;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    MemoryStream stream({data, bytes.size()});
    EXPECT_EQ(readEquipment(stream, catalogue).outcome, EquipmentLoad::Loaded);
    return catalogue;
}

// unitsOfClass fills a fixed array and returns how many rows it used; the rest of the array is cut
// off here so that tests can compare exact lists.
std::vector<std::int32_t> classUnits(const EquipmentCatalogue& catalogue, int classIndex) {
    std::array<std::int32_t, AvailUnitEntries> avail{};
    const int rows = catalogue.unitsOfClass(classIndex, avail);
    return {avail.begin(), avail.begin() + rows};
}

// Class lists go by code, and just some codes have a class. Code 15 lands in class index 11, while
// a record with code 11 itself, like 14, 16 and 255, is in no list. Taking the code for the index
// would put unit 3 beside or in place of the right one only by chance.
TEST(EquipmentCatalogue, ListsEachClassByItsCodeInUnitOrder) {
    const EquipmentCatalogue catalogue = catalogueOf(demo::equipmentBytes({
        {"Rifles", 0},
        {"Light Tank", 1},
        {"Truck", 15},
        {"Barge", 11},
        {"Boat", 14},
        {"Odd", 16},
        {"Guards", 0},
        {"Ship", 255},
    }));
    EXPECT_EQ(classUnits(catalogue, 0), (std::vector<std::int32_t>{1, 7}));
    EXPECT_EQ(classUnits(catalogue, 1), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(classUnits(catalogue, 11), (std::vector<std::int32_t>{3}));
    for (int k = 2; k <= 10; ++k)
        EXPECT_TRUE(classUnits(catalogue, k).empty()) << k;
    EXPECT_EQ(availableRowText(catalogue, 2), "Light Tank (2)");
    EXPECT_EQ(catalogue.UnitName(7), "Guards");
}

// The empty name of unit 2 ends the listing, so unit 3 is left out although its class fits.
// Looking up a name doesn't walk the records and still finds it. An empty first record makes each
// class empty.
TEST(EquipmentCatalogue, EndsAtTheFirstRecordWithAnEmptyName) {
    const EquipmentCatalogue catalogue =
        catalogueOf(demo::equipmentBytes({{"Rifles", 0}, {"", 0}, {"Guards", 0}}));
    EXPECT_EQ(classUnits(catalogue, 0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(catalogue.UnitName(3), "Guards"); // named by position all the same
    const EquipmentCatalogue empty = catalogueOf(demo::equipmentBytes({{"", 0}, {"Guards", 0}}));
    EXPECT_TRUE(classUnits(empty, 0).empty());
}

// Record n starts at 2 + 50 * n, so unit 499 starts at 24952 and is the last to begin inside 25000
// bytes.
TEST(EquipmentCatalogue, AFullImageHas499Records) {
    std::string bytes(25000, '\0');
    for (int n = 1; n <= 499; ++n) {
        bytes[2 + 50 * n] = 'U';
        // The class code is the byte at offset 20 of the record.
        bytes[2 + 50 * n + 20] = 3;
    }
    const EquipmentCatalogue catalogue = catalogueOf(bytes);
    const auto units = classUnits(catalogue, 3);
    // All 499 records have this class, so the list must stop when it is full rather than write
    // past its end. Units 401 to 499 drop out of the list but keep their names.
    ASSERT_EQ(units.size(), 400u); // the available list holds 400 rows
    EXPECT_EQ(units.front(), 1);
    EXPECT_EQ(units.back(), 400);
    EXPECT_EQ(catalogue.UnitName(499), "U");
}

// A name is read up to a NUL or the end of the image, whichever comes first. Unit 1's 25 letters
// run over the class code at offset 20 and are still returned whole. Unit 499's 48 letters fill
// bytes 24952 to 24999, so there is no NUL left to stop at.
TEST(EquipmentCatalogue, NamesWithoutNulRunOnButNeverPastTheImage) {
    std::string bytes(25000, '\0');
    std::memset(bytes.data() + 2 + 50 * 1, 'A', 25);
    std::memset(bytes.data() + 2 + 50 * 499, 'Z', 48);
    const EquipmentCatalogue catalogue = catalogueOf(bytes);
    EXPECT_EQ(catalogue.UnitName(1), std::string(25, 'A'));
    EXPECT_EQ(catalogue.UnitName(499), std::string(48, 'Z'));
    // Record 500 would start at byte 25002, past the image. It and the other numbers without a
    // record give an empty name instead of a read out of bounds.
    EXPECT_EQ(catalogue.UnitName(500), "");
    EXPECT_EQ(catalogue.UnitName(32767), "");
    EXPECT_EQ(catalogue.UnitName(0), "");
    EXPECT_EQ(catalogue.UnitName(-5), "");
}

// The eight bytes come back as eight. Turning them into UTF-8 at this level would lengthen the
// name and fail the comparison.
TEST(EquipmentCatalogue, KeepsAnsiBytesAsTheyAre) {
    const EquipmentCatalogue catalogue =
        catalogueOf(demo::equipmentBytes({{"J\xE4ger \x80\x9F", 0}}));
    EXPECT_EQ(catalogue.UnitName(1), "J\xE4ger \x80\x9F");
}

// The limit is the size of the image, so 25000 bytes load and 25001 don't. Shorter files load too,
// even one of no bytes. The size is reported in both outcomes.
TEST(LoadEquipmentFile, AcceptsUpTo25000Bytes) {
    test::TempDir dir;
    struct Case {
        std::size_t size;
        EquipmentLoad outcome;
    };
    for (const Case c :
         {Case{0, EquipmentLoad::Loaded}, Case{25000, EquipmentLoad::Loaded},
          Case{25001, EquipmentLoad::TooLarge}, Case{60000, EquipmentLoad::TooLarge}}) {
        std::string bytes(c.size, '\0');
        // Byte 52 is the name of unit 1, at 2 + 50 * 1. The file of no bytes has no room for it.
        if (c.size > 52)
            std::memcpy(bytes.data() + 52, "Rifles", 6);
        demo::writeBytes(dir / "eqp", bytes);
        EquipmentCatalogue catalogue;
        catalogue.EquipmentImage[100] = 9; // a refused file leaves the image alone
        const EquipmentLoadResult result = loadEquipmentFile((dir / "eqp").string(), catalogue);
        EXPECT_EQ(result.outcome, c.outcome) << c.size;
        EXPECT_EQ(result.size, static_cast<std::int64_t>(c.size));
        if (c.outcome == EquipmentLoad::Loaded) {
            EXPECT_EQ(catalogue.UnitName(1), c.size > 52 ? "Rifles" : "");
            // Byte 100 is zero in each file that has it, and the empty file has none. Finding 0
            // here shows that a load also clears what the file doesn't cover.
            EXPECT_EQ(catalogue.EquipmentImage[100], 0);
        } else {
            EXPECT_EQ(catalogue.EquipmentImage[100], 9);
        }
    }
}

// A directory counts as a file that can't be opened, as do a missing file and an empty path.
TEST(LoadEquipmentFile, ReportsAFileThatCannotBeOpened) {
    test::TempDir dir;
    EquipmentCatalogue catalogue;
    EXPECT_EQ(loadEquipmentFile((dir / "missing.eqp").string(), catalogue).outcome,
              EquipmentLoad::CannotOpen);
    EXPECT_EQ(loadEquipmentFile("", catalogue).outcome, EquipmentLoad::CannotOpen);
    EXPECT_EQ(loadEquipmentFile(dir.path().string(), catalogue).outcome, EquipmentLoad::CannotOpen);
}

// A source whose reads fail part way, or that holds fewer bytes than its
// length says (a file cut short while it is read).
class FailingStream final : public ByteStream {
  public:
    // length is what the source claims and good is what it really gives. An error of 0 makes it
    // end quietly at good instead of failing there.
    FailingStream(std::int64_t length, std::int64_t good, int error)
        : ByteStream(4096), length_(length), good_(good), error_(error) {}
    std::optional<std::int64_t> length() override { return length_; }

  protected:
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) override {
        if (offset >= good_) {
            if (error_ != 0)
                failed(error_);
            return 0;
        }
        // The check above keeps good_ - offset positive, so turning it into an unsigned size can't
        // wrap.
        const std::size_t count = std::min<std::size_t>(into.size(), good_ - offset);
        std::memset(into.data(), 'A', count);
        return count;
    }

  private:
    std::int64_t length_;
    std::int64_t good_;
    int error_;
};

// The stated length must match what is read, in both directions. Ending at 9000 of 20000 bytes is
// refused, and so is one byte more than stated, which takes a further read to notice. The pairs 0
// and 1, and 25000 and 25001, test this at the smallest and largest length allowed.
TEST(LoadEquipmentFile, AReadThatFailsEndsEarlyOrGrowsIsNoCatalogue) {
    struct Case {
        std::int64_t length;
        std::int64_t good; // bytes the source holds
        int error;
        std::string message;
    };
    const std::string changed = "it changed while it was read";
    for (const Case& c :
         {Case{20000, 9000, EIO, std::strerror(EIO)}, Case{20000, 9000, 0, changed},
          Case{20000, 20001, 0, changed}, Case{0, 1, 0, changed}, Case{25000, 25001, 0, changed}}) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes said, " + std::to_string(c.good) + " held");
        FailingStream stream(c.length, c.good, c.error);
        EquipmentCatalogue catalogue;
        catalogue.EquipmentImage[100] = 9;
        EquipmentLoadResult result = readEquipment(stream, catalogue);
        EXPECT_EQ(result.outcome, EquipmentLoad::CannotRead);
        EXPECT_EQ(catalogue.EquipmentImage[100], 9) << "the catalogue is left as it was";
        // A stream has no path, so the test sets the one the message is to name.
        result.path = "Panzequp.eqp";
        EXPECT_EQ(equipmentLoadMessage(result), "cannot read Panzequp.eqp: " + c.message);
    }
}

// A source that gives at most a few bytes per read, as a file system may.
class TricklingStream final : public ByteStream {
  public:
    TricklingStream(std::int64_t length, std::size_t most)
        : ByteStream(4096), length_(length), most_(most) {}
    std::optional<std::int64_t> length() override { return length_; }

  protected:
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) override {
        if (offset >= length_)
            return 0;
        // At most most_ bytes are given even when more room is offered. With a limit of 3, a
        // length of 7 comes as 3, 3 and 1.
        const std::size_t count =
            std::min({into.size(), most_, static_cast<std::size_t>(length_ - offset)});
        std::memset(into.data(), 'A', count);
        return count;
    }

  private:
    std::int64_t length_;
    std::size_t most_;
};

// A read that returns less than was asked for isn't the end of the source; just a read of 0 bytes
// is. Taking the first short read for the end would stop at 3 bytes.
TEST(LoadEquipmentFile, ShortReadsAreReadOn) {
    for (const std::int64_t length : {std::int64_t{0}, std::int64_t{7}, std::int64_t{25000}}) {
        TricklingStream stream(length, 3);
        EquipmentCatalogue catalogue;
        EXPECT_EQ(readEquipment(stream, catalogue).outcome, EquipmentLoad::Loaded) << length;
        EXPECT_EQ(catalogue.EquipmentImage[0], length > 0 ? 'A' : 0);
        // The last byte of the image is filled only if reading went on to the very end, which
        // takes at least 8334 reads of 3 bytes.
        EXPECT_EQ(catalogue.EquipmentImage[24999], length == 25000 ? 'A' : 0);
    }
}

// Opening a pipe for reading normally waits until someone writes to it, and /dev/zero never ends.
// Both have to be told from a regular file before any read, or the program would hang. On Windows
// the body is empty and the test passes without checking anything.
TEST(LoadEquipmentFile, RefusesADeviceOrAPipeWithoutWaiting) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system has no pipes and no devices";
#elif !defined(_WIN32)
    test::TempDir dir;
    const std::string pipe = (dir / "pipe.eqp").string();
    // Nobody opens the other end of this pipe, so a plain blocking open would never return.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EquipmentCatalogue catalogue;
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        const EquipmentLoadResult result = loadEquipmentFile(path, catalogue);
        EXPECT_EQ(result.outcome, EquipmentLoad::NotAFile) << path;
        EXPECT_EQ(equipmentLoadMessage(result),
                  "cannot read " + path + ": it is not a regular file");
    }
#endif
}

} // namespace
} // namespace rivure
