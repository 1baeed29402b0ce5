#include "platform/per_platform.h"

#include "platform/byte_stream.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <io.h>
#include <windows.h>

namespace rivure {

int seekFile(std::FILE* file, std::int64_t offset, int origin) {
    return _fseeki64(file, offset, origin);
}

std::int64_t tellFile(std::FILE* file) {
    return _ftelli64(file);
}

std::FILE* openForReading(const std::string& path, bool regularOnly, int& error) {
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

} // namespace rivure
