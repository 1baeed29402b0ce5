#pragma once

#include <string>
#include <string_view>

namespace rivure {

// Text of the game's files, bytes of the Windows ANSI code page 1252, as
// UTF-8 for the windows and the terminal. Every byte has a character: the five bytes the code
// page leaves unassigned become the control characters of the same number.
std::string ansiToUtf8(std::string_view bytes);

} // namespace rivure
