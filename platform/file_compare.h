#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rivure {

// Whether the regular file at path holds exactly the pieces, one after the
// other, and nothing more (its size the same before the compare and after
// it). A file that cannot be opened or read holds nothing. It is read in
// pieces into one buffer, not into a buffer of its whole size.
bool fileHolds(const std::string& path, std::span<const std::string_view> pieces);

} // namespace rivure
