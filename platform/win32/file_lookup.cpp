#include "platform/file_lookup.h"

namespace rivure {

// Windows' file systems find a name in any letter case.
std::optional<std::string> resolvePath(const std::string& path) {
    return path;
}

} // namespace rivure
