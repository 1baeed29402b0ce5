#pragma once

#include <string>

namespace rivure {

// In the browser a program has no file system of the user's: the files it
// writes land in the page's memory, and from there each goes to the user
// whole, as a download named by the path's last component. False, with
// error set, when the browser does not take it.
bool offerAsDownload(const std::string& path, std::string& error);

} // namespace rivure
