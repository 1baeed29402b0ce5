#include "platform/per_platform.h"

#include <sys/stat.h>

namespace rivure {

int seekFile(std::FILE* file, std::int64_t offset, int origin) {
    return fseeko(file, static_cast<off_t>(offset), origin);
}

std::int64_t tellFile(std::FILE* file) {
    return static_cast<std::int64_t>(ftello(file));
}

bool isDirectory(std::FILE* file, const std::string&) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace rivure
