// The console on Linux and macOS: a terminal reads UTF-8.

#include "tools/cli/console.h"

#include <unistd.h>

namespace rivure::cli {

std::string systemText(std::string_view text) {
    return std::string(text);
}

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

bool writeText(std::FILE* stream, std::string_view utf8) {
    const std::string shown = shownMessage(utf8);
    return std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size() &&
           std::fflush(stream) == 0;
}

bool inOwnConsole() {
    return false;
}

void holdOwnConsole() {}

} // namespace rivure::cli
