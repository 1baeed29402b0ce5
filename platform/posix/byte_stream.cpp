#include "platform/per_platform.h"

#include "platform/byte_stream.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

int openForReading(const std::string& path, bool regularOnly, int& error,
                   std::optional<std::int64_t>& length) {
    const int descriptor =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
        (regularOnly && !S_ISREG(status.st_mode))) {
        error = S_ISDIR(status.st_mode) ? EISDIR : regularOnly ? NotARegularFile : errno;
        ::close(descriptor);
        return -1;
    }
    if (regularOnly) {
        // Known to be a regular file: reads wait as they should. Of the flags
        // F_SETFL changes, the open above set O_NONBLOCK alone.
        if (::fcntl(descriptor, F_SETFL, O_RDONLY) != 0) {
            error = errno;
            ::close(descriptor);
            return -1;
        }
    }
    if (S_ISREG(status.st_mode))
        length = static_cast<std::int64_t>(status.st_size);
    return descriptor;
}

void closeFile(int descriptor) {
    ::close(descriptor);
}

std::optional<std::int64_t> fileLength(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<std::int64_t>(status.st_size);
    // A device may tell its length by its end, the position left where it
    // was for the reads in order; a pipe cannot.
    const off_t here = ::lseek(descriptor, 0, SEEK_CUR);
    const off_t end = here < 0 ? -1 : ::lseek(descriptor, 0, SEEK_END);
    if (end < 0 || ::lseek(descriptor, here, SEEK_SET) != here)
        return std::nullopt;
    return static_cast<std::int64_t>(end);
}

std::size_t readFileAt(int descriptor, std::int64_t offset, std::span<unsigned char> into,
                       std::int64_t& position, int& error) {
    ssize_t count = ::pread(descriptor, into.data(), into.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == ESPIPE) {
        // A pipe or the like: read in order, from where it stands.
        if (offset != position) {
            error = ESPIPE;
            return 0;
        }
        count = ::read(descriptor, into.data(), into.size());
    }
    if (count < 0) {
        error = errno != 0 ? errno : EIO;
        return 0;
    }
    position = offset + count;
    return static_cast<std::size_t>(count);
}

} // namespace rivure
