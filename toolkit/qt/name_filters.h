#pragma once

#include <string>
#include <vector>

namespace rivure {

// A file dialog's filter ("description|mask|...") in Qt's notation: one
// "description (masks)" entry per pair, masks divided by spaces, "*.*"
// meaning every file.
std::vector<std::string> dialogNameFilters(const std::string& filter);

} // namespace rivure
