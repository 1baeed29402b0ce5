#pragma once

#include "platform/read_buffer.h"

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

// How much of a buffer of size bytes a compare reads into at a time: whole
// pages, so that each read starts on a page of the file and of the buffer
// (the kernel's copy runs slower off a page boundary on some processors);
// all of it when it holds less than a page.
inline std::size_t comparePiece(std::size_t size) {
    return size >= ReadAlignment ? size / ReadAlignment * ReadAlignment : size;
}

} // namespace rivure
