#pragma once

#include "platform/read_failure.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace rivure {

// What a load or a read of one file came to, with its cause: the outcome, the
// system's error code (an errno value) when the file could not be opened or
// read, the file's path, and its length when that was told. A text's fault is
// a place in it: line is the line that is not as expected (0: the file as a
// whole) and what says what is wrong there, in words. Each kind of load has
// its own outcomes and one function that words the result for the user.
// (The strings' {} lets a result be written with its first members only.)
template <class Outcome> struct LoadResult {
    Outcome outcome{};
    int error = 0;
    std::string path{};
    std::int64_t size = 0;
    int line = 0;
    std::string what{};
};

// The words for the outcomes that every load of a file can come to, alike for
// each kind: CannotOpen, NotAFile and CannotRead, naming the file; empty for
// Loaded and for the kind's own outcomes, which its own function words.
template <class Outcome> std::string fileLoadMessage(const LoadResult<Outcome>& result) {
    if (result.outcome == Outcome::CannotOpen)
        return "cannot open " + result.path + ": " + std::strerror(result.error);
    if (result.outcome == Outcome::NotAFile)
        return "cannot read " + result.path + ": " + readFailureText(NotARegularFile);
    if (result.outcome == Outcome::CannotRead)
        return "cannot read " + result.path + ": " + readFailureText(result.error);
    return {};
}

} // namespace rivure
