/*
 * Splits paths at their separators and finds names as the file system spells them. The splitting
 * functions share lastSeparator and work on text alone; existingDirectory and nameBeside read the
 * disk through the lookups of file_lookup.h.
 */
#include "platform/path_text.h"

#include "platform/file_lookup.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace rivure {

std::size_t lastSeparator(std::string_view path, std::string_view separators,
                          LeadByteTest isLeadByte) {
    // Scanned from the front, since a byte seen from the end does not tell whether it is the
    // second half of a character: in code page 932, 0x83 0x5C is one character though 0x5C is the
    // backslash.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(path[i])))
            ++i;
        else if (separators.find(path[i]) != std::string_view::npos)
            last = i;
    }
    return last;
}

std::string directoryOf(std::string_view path) {
    const std::size_t last = lastSeparator(path, std::string_view(&PathSeparator, 1));
    if (last == std::string_view::npos)
        return {};
    return std::string(last == 0 ? path.substr(0, 1) : path.substr(0, last));
}

std::string directoryPrefixOf(std::string_view path) {
    const std::size_t last = lastSeparator(path, FileSeparators);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string existingDirectory(const std::string& directory) {
    if (directory.empty())
        return {};
    const std::optional<std::string> found = resolvePath(directory);
    std::error_code failed;
    // With the error code, a failed check counts as no directory instead of throwing.
    return found && std::filesystem::is_directory(*found, failed) ? *found : std::string();
}

std::string nameBeside(const std::string& actualPath, std::string_view suffix) {
    const std::filesystem::path path(actualPath);
    const std::string written = path.filename().string();
    // Without a single match in the listing, as for a file not made yet, the name stays as
    // written.
    const std::string name = listedName(path.parent_path().string(), written).value_or(written);
    return actualPath.substr(0, actualPath.size() - written.size()) + name + std::string(suffix);
}

} // namespace rivure
