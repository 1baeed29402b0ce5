/*
 * Serves bytes from a file or from memory through one positioned, buffered reader. The base class
 * keeps the position and asks the derived class's readAt for bytes at an absolute offset; refill
 * fills the buffer for small reads, while read and readSome copy past it once it is used up.
 * bufferStart_ is the stream offset of the buffer's first byte, and next_ and end_ bound its
 * unread part, so whatever moves one of them must keep tell right.
 */
#include "platform/byte_stream.h"

#include "platform/file_lookup.h"
#include "platform/per_platform.h"
#include "platform/pieces.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rivure {

namespace {
// Large enough that the whole scan window of a game executable comes in two
// reads from the operating system.
constexpr std::size_t FileBufferSize = 64 * 1024;

} // namespace

void ByteStream::seek(std::int64_t offset) {
    // With 4096 bytes buffered from offset 8192, a seek to 8192 up to and including 12288 only
    // moves next_. Any other offset empties the buffer, and nothing is read until the next read
    // asks for it. A negative offset becomes 0.
    const std::int64_t bufferEnd = bufferStart_ + (end_ - buffer_.get());
    if (offset >= bufferStart_ && offset <= bufferEnd) {
        next_ = buffer_.get() + (offset - bufferStart_);
        return;
    }
    bufferStart_ = std::max<std::int64_t>(offset, 0);
    next_ = end_ = buffer_.get();
}

std::size_t ByteStream::read(std::span<unsigned char> into) {
    const std::size_t buffered = static_cast<std::size_t>(end_ - next_);
    std::size_t copied = std::min(buffered, into.size());
    // Before the first refill next_ is null, and memcpy must not be given a null pointer even for
    // no bytes.
    if (copied != 0)
        std::memcpy(into.data(), next_, copied);
    next_ += copied;
    // The rest comes straight from the source, without a copy through the buffer.
    while (copied < into.size()) {
        const std::int64_t position = tell();
        const std::size_t count = readAt(position, into.subspan(copied));
        if (count == 0)
            break;
        copied += count;
        // The buffer is left empty at the offset just past the copied bytes, so tell stays right
        // and a later seek cannot take old buffer contents for bytes at the new place.
        bufferStart_ = position + static_cast<std::int64_t>(count);
        next_ = end_ = buffer_.get();
    }
    return copied;
}

std::size_t ByteStream::readSome(std::span<unsigned char> into) {
    // Capped at what is buffered, this read never goes on to the source.
    if (next_ != end_ || into.empty())
        return read(into.first(std::min(into.size(), static_cast<std::size_t>(end_ - next_))));
    const std::int64_t position = tell();
    const std::size_t count = readAt(position, into);
    if (count != 0) {
        bufferStart_ = position + static_cast<std::int64_t>(count);
        next_ = end_ = buffer_.get();
    }
    return count;
}

bool ByteStream::refill() {
    // Taken before the buffer is made: tell measures next_ from the buffer's start, and next_ is
    // still null then.
    const std::int64_t position = tell();
    if (!buffer_)
        buffer_.reset(new unsigned char[bufferSize_]);
    const std::size_t count = readAt(position, {buffer_.get(), bufferSize_});
    // With nothing read the buffer is empty at the same position, so a later call asks the source
    // again.
    bufferStart_ = position;
    next_ = buffer_.get();
    end_ = next_ + count;
    return count > 0;
}

// The bytes are not copied and must outlive the stream; pieces_ points at the stream's own whole_,
// so both constructors share one readAt.
MemoryStream::MemoryStream(std::span<const unsigned char> bytes)
    : ByteStream(4096), whole_(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      pieces_(&whole_, 1), size_(bytes.size()) {}

MemoryStream::MemoryStream(std::span<const std::string_view> pieces)
    : ByteStream(4096), pieces_(pieces), size_(totalSize(pieces)) {}

std::size_t MemoryStream::readAt(std::int64_t offset, std::span<unsigned char> into) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size_)
        return 0;
    auto from = static_cast<std::size_t>(offset);
    std::size_t count = 0;
    for (const std::string_view piece : pieces_) {
        // With pieces of 3 and 5 bytes, offset 4 passes the first and starts at byte 1 of the
        // second; later pieces are taken from their start.
        if (from >= piece.size()) {
            from -= piece.size();
            continue;
        }
        const std::size_t taken = std::min(into.size() - count, piece.size() - from);
        std::memcpy(into.data() + count, piece.data() + from, taken);
        count += taken;
        from = 0;
        if (count == into.size())
            break;
    }
    return count;
}

std::unique_ptr<FileStream> FileStream::open(const std::string& path, int& error, Kind kind) {
    // The path as written names the file in nearly every case; opening it
    // straight away spares the look-ups. A missing file takes the full way
    // below, which then tells why.
    const bool regularOnly = kind == Kind::RegularFile;
    std::optional<std::int64_t> length;
    int descriptor = openForReading(path, regularOnly, error, length);
    // Other errors are final. When no match is found, error still holds the ENOENT of the first
    // try.
    if (descriptor < 0 && error == ENOENT) {
        const std::optional<std::string> actual = resolvePath(path);
        if (!actual)
            return nullptr;
        descriptor = openForReading(*actual, regularOnly, error, length);
    }
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FileStream>(new FileStream(descriptor, length));
}

std::string readFailureText(int error) {
    if (error == NotARegularFile)
        return "it is not a regular file";
    if (error == 0)
        return "it changed while it was read";
    return std::strerror(error);
}

FileStream::FileStream(int descriptor, std::optional<std::int64_t> length)
    : ByteStream(FileBufferSize), descriptor_(descriptor), openLength_(length) {}

FileStream::~FileStream() {
    // The stream owns its descriptor from construction on.
    closeFile(descriptor_);
}

std::optional<std::int64_t> FileStream::length() {
    return openLength_ ? openLength_ : fileLength(descriptor_);
}

std::size_t FileStream::readAt(std::int64_t offset, std::span<unsigned char> into) {
    int error = 0;
    const std::size_t count = readFileAt(descriptor_, offset, into, filePosition_, error);
    // Bytes read before the failure are still returned; the error is kept for readError.
    if (error != 0)
        failed(error);
    return count;
}

} // namespace rivure
