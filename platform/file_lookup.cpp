#include "platform/file_lookup.h"

#ifndef _WIN32
#include <filesystem>
#include <system_error>
#endif

namespace rivure {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

#ifndef _WIN32
namespace fs = std::filesystem;
#endif

std::optional<std::string> resolvePath(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    std::error_code error;
    if (path.empty())
        return std::nullopt;
    if (fs::exists(fs::symlink_status(path, error)))
        return path;

    const fs::path written(path);
    fs::path resolved = written.root_path();
    for (const fs::path& component : written.relative_path()) {
        const std::string name = component.string();
        if (name.empty() || name == "." || name == "..") {
            resolved /= component;
            continue;
        }
        const fs::path exact = resolved / component;
        if (fs::exists(fs::symlink_status(exact, error))) {
            resolved = exact;
            continue;
        }
        const fs::path directory = resolved.empty() ? fs::path(".") : resolved;
        std::optional<fs::path> match;
        for (fs::directory_iterator it(directory, error), end; !error && it != end;
             it.increment(error)) {
            if (!equalIgnoringAsciiCase(it->path().filename().string(), name))
                continue;
            if (match)
                return std::nullopt; // ambiguous: two entries differ only in case
            match = resolved / it->path().filename();
        }
        if (!match)
            return std::nullopt;
        resolved = *match;
    }
    return resolved.string();
#endif
}

} // namespace rivure
