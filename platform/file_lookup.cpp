/*
 * Finds how a directory itself spells a name, by scanning its entries and comparing them with
 * ASCII case folded.
 */
#include "platform/file_lookup.h"

#include <filesystem>
#include <system_error>

namespace rivure {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Only A to Z change, 'Q' (81) to 'q' (113); bytes from 128 up must match exactly.
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace fs = std::filesystem;

std::optional<std::string> listedName(const std::string& directory, const std::string& name) {
    std::error_code error;
    std::optional<std::string> match;
    // Errors go into the code instead of being thrown: a directory that cannot be opened ends the
    // loop before its first entry, giving nothing.
    for (fs::directory_iterator it(directory.empty() ? fs::path(".") : fs::path(directory), error),
         end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (entry == name)
            return entry;
        if (!equalIgnoringAsciiCase(entry, name))
            continue;
        if (match)
            return std::nullopt; // ambiguous: two entries differ only in case
        match = std::move(entry);
    }
    return match;
}

} // namespace rivure
