#pragma once

#include <string>
#include <vector>

namespace rivure {

// A file dialog's filter ("description|mask|...") as the entries Qt's dialog
// shows: each description as given, its masks added in parentheses where it
// names none.
std::vector<std::string> dialogNameFilters(const std::string& filter);

} // namespace rivure
