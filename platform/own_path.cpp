#include "platform/own_path.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>
#else
#include <unistd.h>
#include <vector>
#endif

namespace rivure {

std::string ownProgramPath() {
#ifdef _WIN32
    // 261 characters: at most 260 of path and the terminator.
    char buffer[261];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
#elif defined(__APPLE__)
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
#elif defined(__EMSCRIPTEN__)
    return PickedGameProgram;
#else
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
#endif
}

std::string withoutAppBundle(std::string_view path) {
    constexpr std::string_view Inside = ".app/Contents/MacOS/";
    const std::size_t name = path.rfind('/');
    if (name == std::string_view::npos || name + 1 < Inside.size() || name + 1 == path.size())
        return std::string(path);
    const std::size_t inside = name + 1 - Inside.size();
    if (path.substr(inside, Inside.size()) != Inside)
        return std::string(path);
    // The bundle's own name, X of X.app, is not empty and is one component.
    const std::size_t bundle = inside == 0 ? std::string_view::npos : path.rfind('/', inside - 1);
    const std::size_t bundleStart = bundle == std::string_view::npos ? 0 : bundle + 1;
    if (bundleStart == inside)
        return std::string(path);
    std::string outside(path.substr(0, bundleStart));
    outside += path.substr(name + 1);
    return outside;
}

} // namespace rivure
