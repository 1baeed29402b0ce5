// The platform's file services where Windows differs from POSIX: binary
// writes, replacing a file, errors in words, and positions past 2 GiB.

#include "gamefiles/equipment.h"
#include "platform/byte_stream.h"
#include "platform/file_compare.h"
#include "platform/read_buffer.h"
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory named after it, so that entries() shows exactly what a call
// left behind, temporary files included.
class PlatformFiles : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("rivure-platform-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed may have left this directory filled, which would upset the
        // comparisons with entries().
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing.
        fs::remove_all(dir_, ignored);
    }

    std::string entries() const {
        std::string names;
        // Directory order is unspecified, so the joined names can be compared with a fixed string
        // only while at most one entry is expected.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
            names += entry.path().filename().string() + ";";
        return names;
    }

    static std::string read(const fs::path& file) {
        // Binary mode matters on Windows, where text mode would turn CR LF into LF and stop at
        // 0x1A.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

TEST_F(PlatformFiles, WriteFileWholeWritesEveryByteAsGivenAndReplacesTheOldFile) {
    // The length is given because the text holds a zero byte; 36 characters and the literal's
    // closing zero make 37. The line ends and the 0x1A are bytes that a text-mode write or read
    // could alter or stop at.
    const std::string bytes("line\r\nbare lf\nbare cr\r\x1A zero\0 high \xFF", 37);
    const fs::path target = dir_ / "out.txt";
    { std::ofstream(target, std::ios::binary) << "an older and longer file of other bytes"; }
    std::string error;
    ASSERT_TRUE(rivure::writeFileWhole(target.string(), bytes, error)) << error;
    // The old file had 39 bytes, more than the new 37, so contents written over it without cutting
    // it short would leave a tail.
    EXPECT_EQ(read(target), bytes);
    EXPECT_EQ(entries(), "out.txt;");
}

TEST_F(PlatformFiles, WriteFileWholeOverADirectoryFailsWithTheSystemsReason) {
    const fs::path target = dir_ / "taken";
    fs::create_directory(target);
    std::string error;
    EXPECT_FALSE(rivure::writeFileWhole(target.string(), "bytes", error));
    const std::string prefix = "cannot write " + target.string() + ": ";
    // This has to stop the test on a mismatch: substr below throws when the error is shorter than
    // the prefix.
    ASSERT_EQ(error.substr(0, prefix.size()), prefix) << error;
    const std::string reason = error.substr(prefix.size());
    EXPECT_FALSE(reason.empty());
    // The reason differs between systems, so only the texts for error code 0 are ruled out. Either
    // one would mean that the real error was lost before the message was made.
    EXPECT_NE(reason, "No error");
    EXPECT_NE(reason, "Success");
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(entries(), "taken;");
}

TEST_F(PlatformFiles, WriteFileWholeIntoAMissingDirectoryCreatesNothing) {
    const fs::path target = dir_ / "missing" / "out.txt";
    std::string error;
    EXPECT_FALSE(rivure::writeFileWhole(target.string(), "bytes", error));
    EXPECT_EQ(error, "cannot write " + target.string() + ": No such file or directory");
    // The missing parent directory is not created on the way.
    EXPECT_EQ(entries(), "");
}

TEST_F(PlatformFiles, WriteFileWholeRemovesLeftoversOfEarlierRunsBesideTheTarget) {
    { std::ofstream(dir_ / ".rivure-1-2-3.tmp", std::ios::binary) << "killed run"; }
    std::string error;
    // This first write clears the leftover away; the second replaces a file that the function
    // itself has written.
    ASSERT_TRUE(rivure::writeFileWhole((dir_ / "out.txt").string(), "new", error)) << error;
    ASSERT_TRUE(rivure::writeFileWhole((dir_ / "out.txt").string(), "newer", error)) << error;
    EXPECT_EQ(read(dir_ / "out.txt"), "newer");
    EXPECT_EQ(entries(), "out.txt;");
}

#ifdef _WIN32
TEST_F(PlatformFiles, WriteFileWholeRefusesAReadOnlyFile) {
    const fs::path target = dir_ / "out.txt";
    { std::ofstream(target, std::ios::binary) << "old"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_FALSE(rivure::writeFileWhole(target.string(), "new", error));
    // Made writable again before the checks, since Windows can refuse to delete a read-only file
    // in TearDown.
    fs::permissions(target, fs::perms::owner_all);
    EXPECT_EQ(error, "cannot write " + target.string() + ": Permission denied");
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(entries(), "out.txt;");
}

TEST_F(PlatformFiles, WriteFileWholeWritesTheNulDeviceInPlace) {
    std::string error;
    // NUL is a device and not a file in a directory, so the bytes go straight to it and no entry
    // appears.
    EXPECT_TRUE(rivure::writeFileWhole("NUL", "bytes", error)) << error;
    EXPECT_EQ(entries(), "");
}
#endif

TEST_F(PlatformFiles, FilePositionsPastTwoGibibytesAreTold) {
    const fs::path file = dir_ / "Panzequp.eqp";
    { std::ofstream(file, std::ios::binary); }
    // Larger than 2^31 - 1, the limit of a signed 32-bit position: cut to 32 bits, this size would
    // come out as -1,294,967,295.
    constexpr std::int64_t size = 3'000'000'001;
    std::error_code error;
    // Growing the file this way writes no data, so it takes little space where sparse files are
    // supported. Elsewhere it may fail, and the test is skipped.
    fs::resize_file(file, static_cast<std::uintmax_t>(size), error);
    if (error)
        GTEST_SKIP() << "cannot make a sparse file of 3 GB here: " << error.message();

    {
        // The block closes this stream before the file is opened again by the loader.
        const std::unique_ptr<rivure::FileStream> stream = rivure::FileStream::open(file.string());
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->length(), size);
        stream->seek(size - 1);
        // The grown part reads as zeros, so the last byte is a real 0, while the -1 two lines on
        // marks the end of the file.
        EXPECT_EQ(stream->get(), 0);
        EXPECT_EQ(stream->tell(), size);
        EXPECT_EQ(stream->get(), -1);
    }

    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    const rivure::EquipmentLoadResult result = rivure::loadEquipmentFile(file.string(), *catalogue);
    EXPECT_EQ(result.outcome, rivure::EquipmentLoad::TooLarge);
    // The refusal must still report the full size, not one cut to 32 bits.
    EXPECT_EQ(result.size, size);
}

// Pieces that cut the file at odd places, so that a buffer's reads and the
// pieces' ends never fall together: the compare holds them to every byte.
TEST_F(PlatformFiles, FileHoldsTellsEveryChangedByteWhereverPiecesAndReadsEnd) {
    std::string bytes(3 * 4096 + 100, '\0');
    // i * 7 alone repeats every 256 bytes, so blocks could be mixed up unnoticed. The i / 251 term
    // breaks that: bytes 0 and 4096 would both be 0, but the second becomes 16.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    const std::string_view all(bytes);
    // The cuts lie at 5000 and 5001, with an empty piece between the first and the one-byte piece;
    // the rest is 7387 bytes long.
    const std::string_view pieces[] = {all.substr(0, 5000), all.substr(5000, 0),
                                       all.substr(5000, 1), all.substr(5001)};
    const fs::path file = dir_ / "compared";
    const auto holds = [&](const std::string& content, std::size_t bufferSize) {
        { std::ofstream(file, std::ios::binary) << content; }
        const rivure::ReadBuffer<unsigned char> buffer(bufferSize);
        return rivure::fileHolds(file.string(), pieces, {buffer.get(), bufferSize});
    };
    // A full read of 1000 bytes stays within the first piece, one of 4096 from byte 4096 crosses
    // both cuts, and one of 9000 covers the start of the last piece too.
    for (const std::size_t bufferSize : {std::size_t{1000}, std::size_t{4096}, std::size_t{9000}}) {
        EXPECT_TRUE(holds(bytes, bufferSize)) << bufferSize;
        for (const std::size_t changed :
             {std::size_t{0}, std::size_t{4095}, std::size_t{4999}, std::size_t{5000},
              std::size_t{5001}, std::size_t{8192}, bytes.size() - 1}) {
            std::string other = bytes;
            // Flipping the lowest bit is sure to change the byte. The places chosen are the first
            // and last bytes and those beside the cuts and the 4096-byte boundaries.
            other[changed] = static_cast<char>(other[changed] ^ 1);
            EXPECT_FALSE(holds(other, bufferSize)) << bufferSize << " " << changed;
        }
        // A compare that stops once the pieces run out would accept this extra byte.
        EXPECT_FALSE(holds(bytes + "x", bufferSize)) << bufferSize;
        EXPECT_FALSE(holds(bytes.substr(0, bytes.size() - 1), bufferSize)) << bufferSize;
    }
    const rivure::ReadBuffer<unsigned char> buffer(4096);
    EXPECT_FALSE(rivure::fileHolds((dir_ / "missing").string(), pieces, {buffer.get(), 4096}));
}

// A stream of pieces reads as the stream of the bytes they make together.
TEST(MemoryStream, OfPiecesReadsTheirBytesOneAfterTheOther) {
    // The empty piece must be stepped over and not taken for the end of the stream.
    const std::string_view pieces[] = {"abc", "", "d", "efghij"};
    rivure::MemoryStream stream{std::span<const std::string_view>(pieces)};
    EXPECT_EQ(stream.length(), 10);
    const std::string joined = "abcdefghij";
    for (std::size_t from = 0; from <= joined.size(); ++from) {
        // Counts go one past the whole length, and from reaches the end itself, so short and empty
        // reads are covered too. substr clips its count in the same way, which makes it the
        // measure.
        for (std::size_t count = 0; count <= joined.size() + 1; ++count) {
            std::string into(count, '?');
            stream.seek(static_cast<std::int64_t>(from));
            const std::size_t got =
                stream.read({reinterpret_cast<unsigned char*>(into.data()), into.size()});
            // From 2 with a count of 3 the answer is "cde", gathered from three pieces across the
            // empty one. A read that stopped at a piece's end would return too few bytes and fail
            // here.
            EXPECT_EQ(into.substr(0, got), joined.substr(from, count)) << from << " " << count;
        }
    }
}

} // namespace
