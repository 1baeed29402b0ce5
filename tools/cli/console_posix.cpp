// The console on Linux and macOS: a terminal reads UTF-8.

#include "tools/cli/console.h"

#include "platform/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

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

bool writeBytes(std::FILE* stream, std::string_view bytes) {
    // Straight to the descriptor: through stdio the bytes would go out in
    // pieces of its buffer's size.
    if (std::fflush(stream) != 0)
        return false;
    const std::string_view pieces[] = {bytes};
    return writeToDescriptor(fileno(stream), pieces);
}

bool inOwnConsole() {
    return false;
}

void holdOwnConsole() {}

} // namespace rivure::cli
