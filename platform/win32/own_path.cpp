#include "platform/own_path.h"

#include <windows.h>

namespace rivure {

std::string ownProgramPath() {
    // 261 characters: at most 260 of path and the terminator.
    char buffer[261];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
}

} // namespace rivure
