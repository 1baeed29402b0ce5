#include "platform/per_platform.h"

#include <filesystem>
#include <system_error>

namespace rivure {

int seekFile(std::FILE* file, std::int64_t offset, int origin) {
    return _fseeki64(file, offset, origin);
}

std::int64_t tellFile(std::FILE* file) {
    return _ftelli64(file);
}

bool isDirectory(std::FILE*, const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

} // namespace rivure
