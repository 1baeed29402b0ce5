/*
 * Rebuilds a path one component at a time, listing a directory only where the name as written is
 * not there.
 */
#include "platform/file_lookup.h"

#include <filesystem>
#include <system_error>

namespace rivure {

namespace fs = std::filesystem;

std::optional<std::string> resolvePath(const std::string& path) {
    std::error_code error;
    if (path.empty())
        return std::nullopt;
    // symlink_status looks at the link itself, so a dangling link counts as present and keeps its
    // name.
    if (fs::exists(fs::symlink_status(path, error)))
        return path;

    const fs::path written(path);
    fs::path resolved = written.root_path();
    for (const fs::path& component : written.relative_path()) {
        const std::string name = component.string();
        // These are steps, not names to look for in a listing, so they are kept as they are.
        if (name.empty() || name == "." || name == "..") {
            resolved /= component;
            continue;
        }
        const fs::path exact = resolved / component;
        if (fs::exists(fs::symlink_status(exact, error))) {
            resolved = exact;
            continue;
        }
        // For a relative path resolved is still empty at the first component, which listedName
        // takes as the current directory.
        const std::optional<std::string> match = listedName(resolved.string(), name);
        if (!match)
            return std::nullopt;
        resolved /= *match;
    }
    return resolved.string();
}

} // namespace rivure
