#include "platform/own_path.h"

#include <mach-o/dyld.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rivure {

std::string ownProgramPath() {
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    // The path as the program was started may hold "." and ".." components
    // or a symbolic link; the directory above the program's is the real one.
    char real[PATH_MAX];
    if (realpath(buffer.data(), real) == nullptr)
        return {};
    return withoutAppBundle(real);
}

} // namespace rivure
