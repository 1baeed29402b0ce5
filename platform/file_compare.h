#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rivure {

// Whether the regular file at path holds exactly the pieces, one after the
// other, and nothing more (its size the same before the compare and after
// it). A file that cannot be opened or read holds nothing. It is read piece
// by piece into buffer (the caller's, so that the compares and reads of one
// run share the memory), in whole pages of it when it holds one or more.
bool fileHolds(const std::string& path, std::span<const std::string_view> pieces,
               std::span<unsigned char> buffer);

} // namespace rivure
