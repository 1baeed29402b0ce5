/*
 * On POSIX systems a write is writeFilePosix alone, its outcome and error passed on unchanged.
 */
#include "platform/per_platform.h"
#include "platform/whole_file.h"

namespace rivure {

WriteOutcome writeFile(const std::string& path, std::span<const std::string_view> pieces,
                       const WriteRules& rules, std::string& error) {
    return writeFilePosix(path, pieces, rules, error);
}

} // namespace rivure
