#include "platform/per_platform.h"

#include "platform/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace rivure {

int openForReading(const std::string& path, bool regularOnly, int& error,
                   std::optional<std::int64_t>& /*length: told by fileLength*/) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = EISDIR; // the open would refuse a directory with EACCES
        return -1;
    }
    errno = 0;
    const int descriptor = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        return -1;
    }
    // A console, a pipe or NUL is no file on disk. (Not met under Wine's tests.)
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (regularOnly && GetFileType(handle) != FILE_TYPE_DISK) {
        _close(descriptor);
        error = NotARegularFile;
        return -1;
    }
    return descriptor;
}

void closeFile(int descriptor) {
    _close(descriptor);
}

std::optional<std::int64_t> fileLength(int descriptor) {
    // The position is put back, for the reads in order.
    const std::int64_t here = _lseeki64(descriptor, 0, SEEK_CUR);
    const std::int64_t size = here < 0 ? -1 : _lseeki64(descriptor, 0, SEEK_END);
    if (size < 0 || _lseeki64(descriptor, here, SEEK_SET) != here)
        return std::nullopt;
    return size;
}

std::size_t readFileAt(int descriptor, std::int64_t offset, std::span<unsigned char> into,
                       std::int64_t& position, int& error) {
    if (offset != position && _lseeki64(descriptor, offset, SEEK_SET) != offset) {
        error = errno != 0 ? errno : EIO;
        position = -1;
        return 0;
    }
    // One read takes at most what an int counts.
    const auto most = static_cast<unsigned>(std::min<std::size_t>(into.size(), INT_MAX));
    errno = 0;
    const int count = _read(descriptor, into.data(), most);
    if (count < 0) {
        error = errno != 0 ? errno : EIO;
        position = -1;
        return 0;
    }
    position = offset + count;
    return static_cast<std::size_t>(count);
}

} // namespace rivure
