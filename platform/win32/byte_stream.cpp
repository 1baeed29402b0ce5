#include "platform/per_platform.h"

#include "platform/byte_stream.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <io.h>
#include <windows.h>

namespace rivure {

std::FILE* openForReading(const std::string& path, bool regularOnly, int& error,
                          std::optional<std::int64_t>& /*length: told by fileLength*/) {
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
    if (regularOnly && GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        error = NotARegularFile;
        return nullptr;
    }
    return file;
}

std::optional<std::int64_t> fileLength(std::FILE* file) {
    // The position is put back, for the reads in order.
    const std::int64_t here = _ftelli64(file);
    if (here < 0 || _fseeki64(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const std::int64_t size = _ftelli64(file);
    if (_fseeki64(file, here, SEEK_SET) != 0 || size < 0)
        return std::nullopt;
    return size;
}

std::size_t readFileAt(std::FILE* file, std::int64_t offset, std::span<unsigned char> into,
                       std::int64_t& position, int& error) {
    if (offset != position && _fseeki64(file, offset, SEEK_SET) != 0) {
        error = errno != 0 ? errno : EIO;
        position = -1;
        return 0;
    }
    errno = 0;
    const std::size_t count = std::fread(into.data(), 1, into.size(), file);
    position = offset + static_cast<std::int64_t>(count);
    if (count < into.size() && std::ferror(file)) {
        error = errno != 0 ? errno : EIO;
        std::clearerr(file);
    }
    return count;
}

} // namespace rivure
