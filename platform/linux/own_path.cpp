/*
 * Reads the running executable's path from the /proc/self/exe link.
 */
#include "platform/own_path.h"

#include <unistd.h>

#include <vector>

namespace rivure {

std::string ownProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink truncates silently and adds no terminator, so a completely filled buffer counts
        // as cut short.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace rivure
