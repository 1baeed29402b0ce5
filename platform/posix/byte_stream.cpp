#include "platform/per_platform.h"

#include "platform/byte_stream.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

int seekFile(std::FILE* file, std::int64_t offset, int origin) {
    return fseeko(file, static_cast<off_t>(offset), origin);
}

std::int64_t tellFile(std::FILE* file) {
    return static_cast<std::int64_t>(ftello(file));
}

std::FILE* openForReading(const std::string& path, bool regularOnly, int& error) {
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
        // Known to be a regular file: reads wait as they should.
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
}

} // namespace rivure
