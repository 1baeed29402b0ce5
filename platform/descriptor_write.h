#pragma once

#include <span>
#include <string_view>

namespace rivure {

// On POSIX systems (posix/whole_file.cpp): writes every byte of pieces to the
// open descriptor, one piece after the other, again after an interrupted
// write. False on a failed write, errno then saying why (EIO for a write that
// took nothing).
bool writeToDescriptor(int descriptor, std::span<const std::string_view> pieces);

} // namespace rivure
