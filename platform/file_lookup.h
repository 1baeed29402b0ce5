#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rivure {

// The path under which the file system holds path. A DOS game copied to a
// case-sensitive file system has its names in any letter case, so each
// component is looked up as written first, then as the one directory entry
// that matches it ignoring ASCII case. Nothing when a component has no match
// or more than one. On Windows, whose file systems ignore case, the path is
// returned as it is.
std::optional<std::string> resolvePath(const std::string& path);

// The entry of directory (empty: the current directory) that stands for name,
// as the directory lists it: name itself, else the one entry that matches it
// ignoring ASCII case. Nothing when no entry matches or more than one does.
std::optional<std::string> listedName(const std::string& directory, const std::string& name);

// Whether two names are the same but for the case of ASCII letters.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace rivure
