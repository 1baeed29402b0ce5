#pragma once

#include "platform/read_failure.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rivure {

// A positioned, buffered source of bytes. The readers of the game files take
// bytes from it one at a time or straight out of its buffer; the source
// behind it is asked for large blocks.
class ByteStream {
  public:
    virtual ~ByteStream() = default;

    // The next byte (0..255), or -1 at the end of the stream or on a read error.
    int get() {
        if (next_ == end_ && !refill())
            return -1;
        return *next_++;
    }

    // The buffered bytes from the position on, refilled when none are left;
    // empty at the end of the stream or on a read error. consume(count), with
    // count at most their number, moves the position past count of them.
    std::span<const unsigned char> buffered() {
        if (next_ == end_ && !refill())
            return {};
        return {next_, end_};
    }
    void consume(std::size_t count) { next_ += count; }

    // Copies the next bytes into into; returns how many, fewer than
    // into.size() only at the end of the stream or on a read error.
    std::size_t read(std::span<unsigned char> into);

    // Copies the buffered bytes, or when none are, what one read of the
    // source gives, into into; returns how many, 0 only at the end of the
    // stream or on a read error.
    std::size_t readSome(std::span<unsigned char> into);

    // Sets the position from the start. A position past the end is allowed;
    // the reads that follow meet the end of the stream.
    void seek(std::int64_t offset);
    std::int64_t tell() const { return bufferStart_ + (next_ - buffer_.get()); }

    // Length of the whole stream in bytes, or nothing when it cannot be told.
    virtual std::optional<std::int64_t> length() = 0;

    // The system's error code (an errno value) of the first read that failed,
    // 0 while none has: the reads above end at a failure as at the end, and
    // a reader tells the two apart here.
    int readError() const { return readError_; }

  protected:
    // The buffer is made by the first read that needs it: a reader that
    // copies blocks out (read) never does.
    explicit ByteStream(std::size_t bufferSize) : bufferSize_(bufferSize) {}

    // Reads up to into.size() bytes from offset; returns how many were read,
    // 0 at the end or on an error.
    virtual std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) = 0;

    // For readAt: a read failed with error.
    void failed(int error) {
        if (readError_ == 0)
            readError_ = error;
    }

  private:
    bool refill();

    std::unique_ptr<unsigned char[]> buffer_; // not cleared: only bytes read are looked at
    std::size_t bufferSize_;
    std::int64_t bufferStart_ = 0;
    int readError_ = 0;
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
};

class MemoryStream final : public ByteStream {
  public:
    explicit MemoryStream(std::span<const unsigned char> bytes);
    // The pieces one after the other, as the writes take them; they and the
    // span outlive the stream.
    explicit MemoryStream(std::span<const std::string_view> pieces);

    std::optional<std::int64_t> length() override { return static_cast<std::int64_t>(size_); }

  protected:
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) override;

  private:
    std::string_view whole_; // the one piece of a stream of one span
    std::span<const std::string_view> pieces_;
    std::size_t size_ = 0;
};

// A file opened for reading, without translation of any byte.
class FileStream final : public ByteStream {
  public:
    enum class Kind {
        Any,         // a pipe or a device too (a file given on the command line)
        RegularFile, // a game file: anything else is refused without waiting
    };

    // Opens path, matching its components' letter case as the platform does
    // (see resolvePath). Nothing when it cannot be opened; error then holds
    // the system's error code (an errno value) that says why, or
    // NotARegularFile. A RegularFile is opened without blocking (a named pipe
    // without a writer would hold the open for ever) and checked first.
    static std::unique_ptr<FileStream> open(const std::string& path, int& error,
                                            Kind kind = Kind::Any);
    static std::unique_ptr<FileStream> open(const std::string& path) {
        int ignored = 0;
        return open(path, ignored);
    }
    ~FileStream() override;

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // A regular file's length is the one it had when it was opened.
    std::optional<std::int64_t> length() override;

  protected:
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> into) override;

  private:
    FileStream(int descriptor, std::optional<std::int64_t> length);

    int descriptor_;
    std::int64_t filePosition_ = 0;
    std::optional<std::int64_t> openLength_; // a regular file's, as the open found it
};

} // namespace rivure
