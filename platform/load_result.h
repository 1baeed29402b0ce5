#pragma once

#include <cstdint>
#include <string>

namespace rivure {

// What a load of one file came to, with its cause: the outcome, the system's
// error code (an errno value) when the file could not be opened or read, the
// file's path, and its length when that was told. Each kind of load has its
// own outcomes and one function that words the result for the user.
template <class Outcome> struct LoadResult {
    Outcome outcome{};
    int error = 0;
    std::string path;
    std::int64_t size = 0;
};

} // namespace rivure
