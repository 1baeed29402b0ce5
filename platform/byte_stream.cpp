#include "platform/byte_stream.h"

#include "platform/file_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rivure {

namespace {
// Large enough that the whole scan window of a game executable comes in two
// reads from the operating system.
constexpr std::size_t FileBufferSize = 64 * 1024;

// Positions of 64 bits also where long has 32 (Windows).
int seekFile(std::FILE* file, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin);
#else
    return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

std::int64_t tellFile(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<std::int64_t>(ftello(file));
#endif
}

} // namespace

void ByteStream::seek(std::int64_t offset) {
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
        bufferStart_ = position + static_cast<std::int64_t>(count);
        next_ = end_ = buffer_.get();
    }
    return copied;
}

bool ByteStream::refill() {
    const std::int64_t position = tell();
    const std::size_t count = readAt(position, {buffer_.get(), bufferSize_});
    bufferStart_ = position;
    next_ = buffer_.get();
    end_ = next_ + count;
    return count > 0;
}

MemoryStream::MemoryStream(std::span<const unsigned char> bytes)
    : ByteStream(4096), bytes_(bytes) {}

std::size_t MemoryStream::readAt(std::int64_t offset, std::span<unsigned char> into) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size())
        return 0;
    const std::size_t count =
        std::min(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(into.data(), bytes_.data() + offset, count);
    return count;
}

namespace {

// Opens path for reading, or nothing with error set. A RegularFile is opened
// without waiting and must be one.
std::FILE* openFile(const std::string& path, FileStream::Kind kind, int& error) {
#ifdef _WIN32
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = EISDIR; // fopen would open a directory on some systems, and reads then fail
        return nullptr;
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    // A console, a pipe or NUL is no file on disk. (Not met under Wine's tests.)
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (kind == FileStream::Kind::RegularFile && GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        error = NotARegularFile;
        return nullptr;
    }
    return file;
#else
    const bool regularOnly = kind == FileStream::Kind::RegularFile;
    const int descriptor =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
        (regularOnly && !S_ISREG(status.st_mode))) {
        error = S_ISDIR(status.st_mode) ? EISDIR : regularOnly ? NotARegularFile : errno;
        ::close(descriptor);
        return nullptr;
    }
    if (regularOnly) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
            ::close(descriptor);
            return nullptr;
        }
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        error = errno;
        ::close(descriptor);
    }
    return file;
#endif
}

} // namespace

std::unique_ptr<FileStream> FileStream::open(const std::string& path, int& error, Kind kind) {
    // The path as written names the file in nearly every case; opening it
    // straight away spares the look-ups. A missing file takes the full way
    // below, which then tells why.
    std::FILE* file = openFile(path, kind, error);
    if (file == nullptr && error == ENOENT) {
        const std::optional<std::string> actual = resolvePath(path);
        if (!actual)
            return nullptr;
        file = openFile(*actual, kind, error);
    }
    if (file == nullptr)
        return nullptr;
    // Our own buffer does the buffering; stdio would only copy twice.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::unique_ptr<FileStream>(new FileStream(file));
}

std::string readFailureText(int error) {
    if (error == NotARegularFile)
        return "it is not a regular file";
    if (error == 0)
        return "it changed while it was read";
    return std::strerror(error);
}

FileStream::FileStream(std::FILE* file) : ByteStream(FileBufferSize), file_(file) {}

FileStream::~FileStream() {
    std::fclose(file_);
}

std::optional<std::int64_t> FileStream::length() {
    if (seekFile(file_, 0, SEEK_END) != 0)
        return std::nullopt;
    const std::int64_t size = tellFile(file_);
    filePosition_ = size;
    if (size < 0)
        return std::nullopt;
    return size;
}

std::size_t FileStream::readAt(std::int64_t offset, std::span<unsigned char> into) {
    if (offset != filePosition_) {
        if (seekFile(file_, offset, SEEK_SET) != 0) {
            failed(errno != 0 ? errno : EIO);
            filePosition_ = -1;
            return 0;
        }
        filePosition_ = offset;
    }
    errno = 0;
    const std::size_t count = std::fread(into.data(), 1, into.size(), file_);
    filePosition_ += static_cast<std::int64_t>(count);
    if (count < into.size() && std::ferror(file_)) {
        failed(errno != 0 ? errno : EIO);
        std::clearerr(file_);
    }
    return count;
}

} // namespace rivure
