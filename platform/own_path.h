#pragma once

#include <string>

namespace rivure {

// The full path of the running program's executable file as the operating
// system reports it (not the current directory, not the command line).
// Empty when the system cannot tell it.
std::string ownProgramPath();

} // namespace rivure
