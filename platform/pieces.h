#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rivure {

// A file's bytes given as pieces, one after the other, as the writes and the
// compares take them: how many bytes they make together.
inline std::size_t totalSize(std::span<const std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

} // namespace rivure
