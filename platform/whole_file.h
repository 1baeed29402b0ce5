#pragma once

#include <string>
#include <string_view>

namespace rivure {

// Writes bytes as the file path, whole or not at all: into a temporary file
// beside it, checking every write, the flush and the close, then renamed over
// path. On failure the temporary file is removed, an existing file of that
// name keeps its bytes, and error says what went wrong in words for the user
// ("cannot write /x/out.txt: No space left on device").
bool writeFileWhole(const std::string& path, std::string_view bytes, std::string& error);

// Like writeFileWhole, but never replaces a file: fails, with nothing written,
// when a file of that name exists (or appears while the bytes are written).
bool createFileWhole(const std::string& path, std::string_view bytes, std::string& error);

} // namespace rivure
