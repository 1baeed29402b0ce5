#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rivure {

// Whether the regular file at path holds exactly the pieces, one after the
// other, and nothing more. A file that cannot be opened or read holds
// nothing. On POSIX systems the file is compared where it lies in the system's
// cache, through a mapping, without a copy (a file that another program cuts
// short meanwhile, which would kill a plain reader of the mapping, counts as
// not holding them); where it cannot be mapped, and on other systems, it is
// read in pieces into one buffer.
bool fileHolds(const std::string& path, std::span<const std::string_view> pieces);

} // namespace rivure
