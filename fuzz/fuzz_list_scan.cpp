// The purchase-list scan and read (FindListOffset, ReadRawList) on arbitrary
// bytes in the scan window.
//
// Input: byte 0 picks the stream's buffer size and the largest block one read
// delivers (short reads are allowed); bytes 1 to 3 give a count of zero bytes
// that begin the window (byte 1 alone unless bit 6 of byte 0 is set), so small
// inputs reach its far end; the rest are the file's bytes after them. The bytes before the window
// are never read: the stream serves them as zeros and fails the run if asked for them.

#include "fuzz/fuzz_check.h"
#include "gamefiles/raw_list.h"
#include "platform/byte_stream.h"
#include "tests/support/byte_by_byte_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>

namespace {

using rivure::ScanEnd;
using rivure::ScanStart;

constexpr std::int64_t MarkerBytes = sizeof rivure::ListMarker; // with its terminator
constexpr std::int64_t ListBytes = 2 * rivure::RawListLength;

class ScanWindowFile final : public rivure::ByteStream {
  public:
    ScanWindowFile(std::size_t bufferSize, std::size_t blockLimit, std::int64_t leadZeros,
                   std::span<const unsigned char> content)
        : ByteStream(bufferSize), blockLimit_(blockLimit), leadZeros_(leadZeros),
          content_(content) {}

    std::optional<std::int64_t> length() override { return size(); }

    std::int64_t size() const {
        return ScanStart + leadZeros_ + static_cast<std::int64_t>(content_.size());
    }

    std::int64_t contentStart() const { return ScanStart + leadZeros_; }

    // The byte at offset as the file holds it, or -1 past its end.
    int at(std::int64_t offset) const {
        if (offset < 0 || offset >= size())
            return -1;
        const std::int64_t inContent = offset - ScanStart - leadZeros_;
        return inContent < 0 ? 0 : content_[static_cast<std::size_t>(inContent)];
    }

  protected:
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) override {
        FUZZ_CHECK(offset >= ScanStart);
        if (offset >= size())
            return 0;
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::int64_t>(std::min(into.size(), blockLimit_), size() - offset));
        const std::int64_t contentStart = this->contentStart();
        const std::size_t zeros = static_cast<std::size_t>(
            std::clamp<std::int64_t>(contentStart - offset, 0, static_cast<std::int64_t>(count)));
        std::memset(into.data(), 0, zeros);
        if (count > zeros)
            std::memcpy(into.data() + zeros, content_.data() + (offset + zeros - contentStart),
                        count - zeros);
        return count;
    }

  private:
    std::size_t blockLimit_;
    std::int64_t leadZeros_;
    std::span<const unsigned char> content_;
};

// An offset found points past a marker that is a string of the scan's own:
// it begins the window, follows a zero byte, or follows whole 128-byte pieces
// of a longer run of non-zero bytes.
void checkFoundOffset(const ScanWindowFile& file, std::int32_t offset) {
    FUZZ_CHECK(offset == 0 || (offset >= ScanStart + MarkerBytes + rivure::MarkerGap &&
                               offset < ScanEnd + rivure::MarkerGap));
    if (offset == 0)
        return;
    const std::int64_t marker = offset - rivure::MarkerGap - MarkerBytes;
    for (std::int64_t i = 0; i < MarkerBytes; ++i)
        FUZZ_CHECK(file.at(marker + i) == static_cast<unsigned char>(rivure::ListMarker[i]));
    std::int64_t runStart = marker;
    while (runStart > ScanStart && file.at(runStart - 1) != 0)
        --runStart;
    FUZZ_CHECK((marker - runStart) % (rivure::StringLimit + 1) == 0);
}

constexpr std::array<std::size_t, 8> BufferSizes{4096, 1, 2, 127, 128, 129, 1000, 65536};
constexpr std::array<std::size_t, 8> BlockLimits{
    std::numeric_limits<std::size_t>::max(), 1, 2, 3, 7, 128, 129, 4095};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    unsigned char header[4]{};
    std::memcpy(header, data, std::min<std::size_t>(size, 4));
    const std::span<const unsigned char> content =
        size > 4 ? std::span(data + 4, size - 4) : std::span<const unsigned char>{};
    // Half the inputs begin near the window's start and scan quickly; the
    // others may begin anywhere up to past its end.
    const std::int64_t leadZeros =
        (header[0] & 0x40) != 0
            ? (header[1] | header[2] << 8 | header[3] << 16) % (ScanEnd - ScanStart + 2000)
            : header[1];
    ScanWindowFile file(BufferSizes[header[0] & 7], BlockLimits[(header[0] >> 3) & 7], leadZeros,
                        content);

    const std::int32_t offset = rivure::FindListOffset(file);
    checkFoundOffset(file, offset);
    FUZZ_CHECK(offset ==
               rivure::test::scanByteByByte([&](std::int64_t at) { return file.at(at); }));

    // A second read of the same stream: the scan starts afresh after a seek back.
    rivure::RawList raw;
    raw.fill(0x1357);
    const bool read = rivure::ReadRawList(file, raw);
    if (offset == 0) {
        FUZZ_CHECK(!read);
        FUZZ_CHECK(std::all_of(raw.begin(), raw.end(), [](std::int16_t v) { return v == 0x1357; }));
        return 0;
    }
    FUZZ_CHECK(read == (file.size() >= offset + ListBytes));
    for (int i = 0; read && i < rivure::RawListLength; ++i) {
        const int low = file.at(offset + 2 * i);
        const int high = file.at(offset + 2 * i + 1);
        FUZZ_CHECK(raw[i] ==
                   static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8)));
    }
    return 0;
}
