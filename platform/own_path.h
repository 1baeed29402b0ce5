#pragma once

#include <string>
#include <string_view>

namespace rivure {

// The full path of the running program's executable file as the operating
// system reports it (not the current directory, not the command line).
// Empty when the system cannot tell it. On macOS, a program inside an
// application bundle is reported as withoutAppBundle says.
std::string ownProgramPath();

// For a program inside a macOS application bundle, DIR/X.app/Contents/MacOS/
// NAME, the path DIR/NAME: the bundle stands for the program, and the
// directory that holds it is the program's own directory when the game is
// looked for. Any other path is returned as it is.
std::string withoutAppBundle(std::string_view path);

} // namespace rivure
