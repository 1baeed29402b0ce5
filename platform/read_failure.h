#pragma once

#include <string>

namespace rivure {

// FileStream::open's error for a file of Kind::RegularFile that is a device,
// a pipe or a socket (a directory is EISDIR).
inline constexpr int NotARegularFile = -1;

// Why a file could not be read, for "cannot read PATH: ...": the system's
// message for error, "it is not a regular file" for NotARegularFile, and for
// 0 (all of it read, but not as many bytes as its length said) "it changed
// while it was read".
std::string readFailureText(int error);

} // namespace rivure
