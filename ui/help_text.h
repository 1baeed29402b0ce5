#pragma once

#include <array>
#include <string_view>

namespace rivure {

// The usage text of the help window, one entry per line.
inline constexpr int HelpTextLines = 56;
extern const std::array<std::string_view, HelpTextLines> HelpText;

} // namespace rivure
