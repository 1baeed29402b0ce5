#pragma once

#include <string>
#include <string_view>

namespace rivure {

// The full path of the running program's executable file as the operating
// system reports it (not the current directory, not the command line).
// Empty when the system cannot tell it. On macOS, a program inside an
// application bundle is reported as withoutAppBundle says. In the browser,
// where the program has no file of its own, the page puts the game the user
// picked into PickedGameDirectory, and the program counts as installed in
// it: PickedGameProgram.
std::string ownProgramPath();

inline constexpr const char* PickedGameDirectory = "/game";
inline constexpr const char* PickedGameProgram = "/game/RIVURE/rivure";

// For a program inside a macOS application bundle, DIR/X.app/Contents/MacOS/
// NAME, the path DIR/NAME: the bundle stands for the program, and the
// directory that holds it is the program's own directory when the game is
// looked for. Any other path is returned as it is.
std::string withoutAppBundle(std::string_view path);

} // namespace rivure
